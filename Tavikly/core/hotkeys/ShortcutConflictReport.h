// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;

/*!
 * \brief Tells the user about hot keys that could not be registered, once per application of
 * the hot keys.
 *
 * The message names the chords that failed, so the user knows which ones to change, and offers
 * "Change Shortcuts…", which opens the page holding the first of them. The display moves' fixed
 * second chords keep working when their main chord is taken, so the message says so. The banner
 * lasts until it is dismissed, or until no conflict is left.
 */
namespace ShortcutConflictReport
{
//! The title of the banner's action.
inline const QString changeShortcutsTitle = QStringLiteral("Change Shortcuts…");

/*!
 * The message for the conflicting hot-key identifiers \a conflicts, their chords read from
 * \a shortcuts and the display moves' second chords from \a alternates; nothing when there is
 * no conflict.
 */
[[nodiscard]] std::optional<QString> message(const QSet<QString> &conflicts, const ShortcutTable &shortcuts,
                                             const ShortcutTable &alternates = AppSettings::alternateShortcuts());

//! The display moves' second chords in effect: the user's where one was chosen (none where it
//! was cleared), else the fixed ones; keyed by the display move's identifier.
[[nodiscard]] ShortcutTable displayAlternates(const ShortcutTable &shortcuts);

//! The conflicting identifiers in the order the pages show them: the window actions first.
[[nodiscard]] QStringList ordered(const QSet<QString> &conflicts);

//! The main window's section (an AppSection raw value) that holds the chord of \a identifier.
[[nodiscard]] QString sectionHolding(const QString &identifier);

/*!
 * Shows the message for the settings' current shortcut conflicts, if any: as a lasting error
 * banner on \a state, with the action to change them, then through \a showErrorNotice (the snap
 * notice, in its error style). Returns the banner's id, or a null id when nothing was shown.
 */
QUuid report(const AppSettings &settings, AppState &state, const std::function<void(const QString &)> &showErrorNotice);

//! Clears the banner \a reported from \a state when it still shows and \a settings has no conflict left.
void clearWhenResolved(const AppSettings &settings, AppState &state, const QUuid &reported);
} // namespace ShortcutConflictReport
