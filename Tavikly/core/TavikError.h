// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/*!
 * \brief The application's one error, thrown by services and shown as banners and snap notices.
 *
 * Five cases carry a text, inserted verbatim into the fixed English message; the others carry
 * nothing. Two errors are equal when their cases are equal and, for the cases with a text,
 * their texts are equal.
 */
class TavikError : public std::exception
{
public:
    enum class Case {
        accessibilityFailure,
        shortcutConflict,
        encryptionUnavailable,
        workspaceFailure,
        featureDisabled,
        accessibilityPermissionRequired,
        noFocusedApplication,
        noFocusedWindow,
        unsupportedWindow,
        fullScreenWindow,
        snapDidNotApply,
        invalidShortcut,
        corruptedClipboardItem,
        clipboardLimitReached,
        invalidURL,
    };

    static TavikError accessibilityFailure(const QString &text) { return {Case::accessibilityFailure, text}; }
    static TavikError shortcutConflict(const QString &text) { return {Case::shortcutConflict, text}; }
    static TavikError encryptionUnavailable(const QString &text) { return {Case::encryptionUnavailable, text}; }
    static TavikError workspaceFailure(const QString &text) { return {Case::workspaceFailure, text}; }
    //! \a moduleTitle is the title of the module that must be switched on.
    static TavikError featureDisabled(const QString &moduleTitle) { return {Case::featureDisabled, moduleTitle}; }
    static TavikError accessibilityPermissionRequired() { return TavikError(Case::accessibilityPermissionRequired); }
    static TavikError noFocusedApplication() { return TavikError(Case::noFocusedApplication); }
    static TavikError noFocusedWindow() { return TavikError(Case::noFocusedWindow); }
    static TavikError unsupportedWindow() { return TavikError(Case::unsupportedWindow); }
    static TavikError fullScreenWindow() { return TavikError(Case::fullScreenWindow); }
    static TavikError snapDidNotApply() { return TavikError(Case::snapDidNotApply); }
    static TavikError invalidShortcut() { return TavikError(Case::invalidShortcut); }
    static TavikError corruptedClipboardItem() { return TavikError(Case::corruptedClipboardItem); }
    static TavikError clipboardLimitReached() { return TavikError(Case::clipboardLimitReached); }
    static TavikError invalidURL() { return TavikError(Case::invalidURL); }

    //! \a text is kept only for the five cases that carry one.
    TavikError(Case errorCase, const QString &text = QString());

    [[nodiscard]] Case errorCase() const { return m_case; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] static bool carriesText(Case errorCase);
    //! The user-facing message, also the error's localised description.
    [[nodiscard]] QString message() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const TavikError &other) const { return m_case == other.m_case && m_text == other.m_text; }

private:
    Case m_case;
    QString m_text;
    QByteArray m_what;
};

size_t qHash(const TavikError &error, size_t seed = 0) noexcept;
