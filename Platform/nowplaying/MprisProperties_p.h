// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Not part of the layer's interface: the names MPRIS uses, and how property values become a
// NowPlayingPlayer, read and bounded first (on any thread), then applied (on the layer's).

#include "nowplaying/NowPlayingPlayer.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace MprisProperties
{
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

//! Whether \a name is a player's well-known name, "org.mpris.MediaPlayer2.<player>".
[[nodiscard]] bool isPlayerName(const QString &name);

//! A track's metadata as read: texts cleaned and cut, at most NowPlayingPlayer::maxArtists artists.
struct Metadata {
    QString trackId;
    QString title;
    QStringList artists;
    QString album;
    std::optional<qint64> lengthMicroseconds;
    QString artUrl;

    bool operator==(const Metadata &) const = default;
};

/*!
 * \brief What one set of property values of one interface says, checked and bounded: small
 * whatever the player sent. A property absent, or of a type or range MPRIS does not allow, is
 * none here (a wrong text reads as empty, as the player's text would then be).
 */
struct Values {
    QString interfaceName;
    //! False when what came was no dictionary of values: nothing was read.
    bool isDictionary = true;
    std::optional<QString> identity;
    std::optional<QString> desktopEntry;
    std::optional<Metadata> metadata;
    std::optional<NowPlayingPlayer::Status> status;
    std::optional<double> rate;
    std::optional<qint64> positionMicroseconds;
    //! Position was among the values, even one refused: the player said where it is.
    bool hasPosition = false;
    std::optional<bool> canControl;
    std::optional<bool> canPlay;
    std::optional<bool> canPause;
    std::optional<bool> canGoNext;
    std::optional<bool> canGoPrevious;
    //! Values refused, for one log line.
    QStringList problems;
};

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
 * \brief The values of \a properties (a dictionary, D-Bus wrapped or not) of the interface
 * \a interfaceName; names the layer does not know are ignored. Looks up only the names it knows
 * and cuts every text, so the result is small and a map of any size costs the same; what the
 * D-Bus values still hold unread is read here, so this is the call to keep off the main thread.
 */
[[nodiscard]] Values read(const QString &interfaceName, const QVariant &properties);

//! Applies \a values to \a player: only the ones that differ count as a change.
void apply(NowPlayingPlayer &player, const Values &values, Scheduler::TimePoint now, Outcome &outcome);

//! \a value with D-Bus wrappings taken off (a variant in a variant, a dictionary or list left unread).
[[nodiscard]] QVariant unwrapped(const QVariant &value);

//! An integer of any D-Bus width, or a whole double in range; none for anything else.
[[nodiscard]] std::optional<qint64> integer(const QVariant &value);
} // namespace MprisProperties
