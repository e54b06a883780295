// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikError.h"

#include <QHashFunctions>

TavikError::TavikError(Case errorCase, const QString &text)
    : m_case(errorCase)
    , m_text(carriesText(errorCase) ? text : QString())
    , m_what(message().toUtf8())
{
}

bool TavikError::carriesText(Case errorCase)
{
    switch (errorCase) {
    case Case::accessibilityFailure:
    case Case::shortcutConflict:
    case Case::encryptionUnavailable:
    case Case::workspaceFailure:
    case Case::featureDisabled:
        return true;
    default:
        return false;
    }
}

QString TavikError::message() const
{
    switch (m_case) {
    case Case::accessibilityFailure:
        return QStringLiteral("The window manager could not update the window: ") + m_text;
    case Case::shortcutConflict:
        return QStringLiteral("The shortcut ") + m_text + QStringLiteral(" is already used by the desktop or another application.");
    case Case::encryptionUnavailable:
        return QStringLiteral("Encrypted clipboard storage is unavailable: ") + m_text;
    case Case::workspaceFailure:
        return QStringLiteral("The workspace completed with an issue: ") + m_text;
    case Case::featureDisabled:
        return QStringLiteral("Enable ") + m_text + QStringLiteral(" in Settings to use this action.");
    case Case::accessibilityPermissionRequired:
        return QStringLiteral("Accessibility permission is required for this action.");
    case Case::noFocusedApplication:
        return QStringLiteral("No controllable application is focused.");
    case Case::noFocusedWindow:
        return QStringLiteral("The focused application has no active window.");
    case Case::unsupportedWindow:
        return QStringLiteral("This window does not allow its position or size to be changed.");
    case Case::fullScreenWindow:
        return QStringLiteral("Exit full screen before moving or resizing this window.");
    case Case::snapDidNotApply:
        return QStringLiteral("That window ignored the snap. Click it, then try again.");
    case Case::invalidShortcut:
        return QStringLiteral("Choose a shortcut with at least one modifier key.");
    case Case::corruptedClipboardItem:
        return QStringLiteral("This clipboard item can no longer be decrypted.");
    case Case::clipboardLimitReached:
        return QStringLiteral("The encrypted clipboard safety limit has been reached.");
    case Case::invalidURL:
        return QStringLiteral("The URL is not a supported Tavikly command.");
    }
    return QString();
}

size_t qHash(const TavikError &error, size_t seed) noexcept
{
    return qHashMulti(seed, int(error.errorCase()), error.text());
}
