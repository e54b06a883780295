// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppState;

/*!
 * \brief Tells the user about hot keys that could not be registered, once per application of
 * the hot keys.
 *
 * The display moves (previous and next display) get a message of their own, since each has a
 * fixed second chord that keeps working when its main chord is taken; any other conflicting hot
 * key is then not named. Otherwise one generic message covers every conflict.
 */
namespace ShortcutConflictReport
{
/*!
 * The message for the conflicting hot-key identifiers \a conflicts, with the display moves'
 * second chords looked up in \a alternates; nothing when there is no conflict.
 */
[[nodiscard]] std::optional<QString> message(const QSet<QString> &conflicts,
                                             const ShortcutTable &alternates = AppSettings::alternateShortcuts());

/*!
 * Shows the message for the settings' current shortcut conflicts, if any: as an error banner
 * on \a state, then through \a showErrorNotice (the snap notice, in its error style).
 */
void report(const AppSettings &settings, AppState &state, const std::function<void(const QString &)> &showErrorNotice);
} // namespace ShortcutConflictReport
