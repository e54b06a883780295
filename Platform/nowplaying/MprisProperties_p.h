// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Not part of the layer's interface: how MPRIS property values become a NowPlayingPlayer.

#include "nowplaying/NowPlayingPlayer.h"

#include <QStringList>
#include <QVariantMap>

namespace MprisProperties
{
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

//! What one set of property values did to a player.
struct Outcome {
    bool changed = false;
    bool statusChanged = false;
    //! A new track (its id or its title differs): its position is unknown.
    bool trackChanged = false;
    //! Values of a type or range MPRIS does not allow, ignored; for one log line.
    QStringList problems;
};

/*!
 * \brief Applies the values of \a properties, of the interface \a interfaceName, to \a player;
 * names the player does not know are ignored, and so is a value of the wrong type. Looks up only
 * the names it knows, so a map of any size costs the same.
 */
void apply(NowPlayingPlayer &player, const QString &interfaceName, const QVariantMap &properties, Scheduler::TimePoint now,
           Outcome &outcome);

//! \a value with D-Bus wrappings taken off (a variant in a variant, a dictionary or list left unread).
[[nodiscard]] QVariant unwrapped(const QVariant &value);

//! An integer of any D-Bus width, or a whole double in range; none for anything else.
[[nodiscard]] std::optional<qint64> integer(const QVariant &value);
} // namespace MprisProperties
