// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppSettings;
class AppState;
class ClipboardService;

/*!
 * \brief What every clipboard view does the same way: copy an entry back with its error as a
 * banner, switch capture through the setting, clear the history. Main thread only.
 */
namespace ClipboardActions
{
inline const QString copiedBanner = QStringLiteral("Copied to the clipboard");
inline const QString pastingBanner = QStringLiteral("Pasting into the last application");

/*!
 * \brief Copies the entry \a id back, with \a paste into the last application. A failure
 * becomes an error banner on \a state with its message and gives nothing; otherwise whether a
 * paste was scheduled. Success shows no banner: each caller says what it announces.
 */
std::optional<bool> copyBack(ClipboardService &clipboard, AppState &state, const QUuid &id, bool paste);

/*!
 * \brief Stores "clipboardMonitoring" as \a enabled and, when that changed it or \a enabled
 * resumes, calls \a startRunningModules, so capture follows the setting (only while the
 * clipboard module runs).
 */
void setMonitoring(AppSettings &settings, bool enabled, const std::function<void()> &startRunningModules);

//! Clears every record, pinned ones too; a clear the store refuses is an error banner (false).
bool clearHistory(ClipboardService &clipboard, AppState &state);
} // namespace ClipboardActions
