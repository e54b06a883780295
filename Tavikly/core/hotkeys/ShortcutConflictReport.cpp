// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutConflictReport.h"

#include "AppState.h"
#include "WindowAction.h"

#include <QStringList>

namespace ShortcutConflictReport
{
std::optional<QString> message(const QSet<QString> &conflicts, const ShortcutTable &alternates)
{
    if (conflicts.isEmpty())
        return std::nullopt;

    bool displayMoveConflicts = false;
    QStringList stillWorking;
    for (const WindowAction action : {WindowAction::previousDisplay, WindowAction::nextDisplay}) {
        const QString identifier = rawValue(action);
        if (!conflicts.contains(identifier))
            continue;
        displayMoveConflicts = true;
        if (const auto alternate = alternates.constFind(identifier); alternate != alternates.cend())
            stillWorking << alternate->displayText();
    }

    if (!displayMoveConflicts)
        return QStringLiteral("Some shortcuts could not be registered because another app is using them.");
    if (stillWorking.isEmpty())
        return QStringLiteral("Couldn't register the display shortcut.");
    return QStringLiteral("Couldn't register a display shortcut. ") + stillWorking.join(QStringLiteral(" and "))
        + QStringLiteral(" still moves between screens.");
}

void report(const AppSettings &settings, AppState &state, const std::function<void(const QString &)> &showErrorNotice)
{
    const auto text = message(settings.shortcutConflicts());
    if (!text)
        return;
    state.showBanner(*text, AppBanner::Style::error);
    if (showErrorNotice)
        showErrorNotice(*text);
}
} // namespace ShortcutConflictReport
