// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisProperties_p.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <QHash>

#include <cmath>
#include <limits>

namespace
{
using MprisProperties::Outcome;

template<typename T>
void assign(T &field, T value, Outcome &outcome)
{
    if (field == value)
        return;
    field = std::move(value);
    outcome.changed = true;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A text value cleaned and cut; a value of another type is reported and read as empty.
QString text(const QVariant &value, const char *name, Outcome &outcome)
{
    if (!value.isValid())
        return {};
    if (!isText(value)) {
        outcome.problems.append(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
        return {};
    }
    return NowPlaying::cleanText(value.toString());
}

QStringList artists(const QVariant &value, Outcome &outcome)
{
    if (!value.isValid())
        return {};
    // Some players send one artist as plain text; it is read as the one artist it is.
    if (isText(value)) {
        const QString artist = NowPlaying::cleanText(value.toString());
        return artist.isEmpty() ? QStringList() : QStringList{artist};
    }
    if (value.typeId() != QMetaType::QStringList) {
        outcome.problems.append(QStringLiteral("xesam:artist is not a list of texts"));
        return {};
    }
    const QStringList all = value.toStringList();
    if (all.size() > NowPlayingPlayer::maxArtists)
        outcome.problems.append(QStringLiteral("%1 artists").arg(all.size()));
    QStringList kept;
    for (qsizetype i = 0; i < all.size() && kept.size() < NowPlayingPlayer::maxArtists; ++i) {
        const QString artist = NowPlaying::cleanText(all.at(i));
        if (!artist.isEmpty())
            kept.append(artist);
    }
    return kept;
}

void applyMetadata(NowPlayingPlayer &player, const QVariant &raw, Outcome &outcome)
{
    const QVariant value = MprisProperties::unwrapped(raw);
    if (value.typeId() != QMetaType::QVariantMap) {
        outcome.problems.append(QStringLiteral("Metadata is not a dictionary"));
        return;
    }
    const QVariantMap metadata = value.toMap();
    const auto field = [&metadata](const char *key) {
        return MprisProperties::unwrapped(metadata.value(QLatin1String(key)));
    };

    QString trackId;
    const QVariant id = field("mpris:trackid");
    if (id.userType() == qMetaTypeId<QDBusObjectPath>())
        trackId = NowPlaying::cleanText(id.value<QDBusObjectPath>().path());
    else
        trackId = text(id, "mpris:trackid", outcome);
    const QString title = text(field("xesam:title"), "xesam:title", outcome);

    std::optional<qint64> length;
    if (const QVariant lengthValue = field("mpris:length"); lengthValue.isValid()) {
        length = MprisProperties::integer(lengthValue);
        if (!length || *length < 0) {
            outcome.problems.append(QStringLiteral("mpris:length is not a length"));
            length.reset();
        }
    }

    // Streams keep one id and change the title: that is a new track too.
    const bool newTrack = trackId != player.trackId || title != player.title;
    assign(player.trackId, trackId, outcome);
    assign(player.title, title, outcome);
    assign(player.artists, artists(field("xesam:artist"), outcome), outcome);
    assign(player.album, text(field("xesam:album"), "xesam:album", outcome), outcome);
    assign(player.lengthMicroseconds, length, outcome);
    // An address is not shown, only read; the same bound keeps it small all the same.
    const QVariant art = field("mpris:artUrl");
    QString artUrl;
    if (art.isValid() && !isText(art))
        outcome.problems.append(QStringLiteral("mpris:artUrl is not text"));
    else if (art.isValid() && art.toString().size() <= 8192)
        artUrl = art.toString();
    assign(player.artUrl, artUrl, outcome);
    if (newTrack)
        outcome.trackChanged = true;
}

void applyStatus(NowPlayingPlayer &player, const QVariant &value, Outcome &outcome)
{
    static const QHash<QString, NowPlayingPlayer::Status> statuses{
        {QStringLiteral("Playing"), NowPlayingPlayer::Status::playing},
        {QStringLiteral("Paused"), NowPlayingPlayer::Status::paused},
        {QStringLiteral("Stopped"), NowPlayingPlayer::Status::stopped},
    };
    const auto found = isText(value) ? statuses.constFind(value.toString()) : statuses.cend();
    if (found == statuses.cend()) {
        outcome.problems.append(QStringLiteral("PlaybackStatus is not Playing, Paused or Stopped"));
        return;
    }
    if (player.status == *found)
        return;
    player.status = *found;
    outcome.changed = true;
    outcome.statusChanged = true;
}

void applyFlag(bool &flag, const QVariant &value, const char *name, Outcome &outcome)
{
    if (!value.isValid())
        return;
    if (value.typeId() != QMetaType::Bool) {
        outcome.problems.append(QStringLiteral("%1 is not a boolean").arg(QLatin1String(name)));
        return;
    }
    assign(flag, value.toBool(), outcome);
}
} // namespace

QVariant MprisProperties::unwrapped(const QVariant &value)
{
    QVariant result = value;
    // A hostile player may nest variants; a few levels are unwrapped, deeper ones are left.
    for (int depth = 0; depth < 4 && result.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        result = result.value<QDBusVariant>().variant();
    if (result.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = result.value<QDBusArgument>();
        const QString signature = argument.currentSignature();
        if (signature == QLatin1String("a{sv}"))
            return qdbus_cast<QVariantMap>(argument);
        if (signature == QLatin1String("as"))
            return qdbus_cast<QStringList>(argument);
    }
    return result;
}

std::optional<qint64> MprisProperties::integer(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong raw = value.toULongLong();
        return raw > qulonglong(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(qint64(raw));
    }
    case QMetaType::Double: {
        const double raw = value.toDouble();
        if (!std::isfinite(raw) || std::abs(raw) >= 0x1p62)
            return std::nullopt;
        return qint64(raw);
    }
    default:
        return std::nullopt;
    }
}

void MprisProperties::apply(NowPlayingPlayer &player, const QString &interfaceName, const QVariantMap &properties,
                            Scheduler::TimePoint now, Outcome &outcome)
{
    const auto property = [&properties](const char *name) { return unwrapped(properties.value(QLatin1String(name))); };
    if (interfaceName == rootInterface) {
        if (const QVariant identity = property("Identity"); identity.isValid())
            assign(player.identity, text(identity, "Identity", outcome), outcome);
        if (const QVariant entry = property("DesktopEntry"); entry.isValid())
            assign(player.desktopEntry, text(entry, "DesktopEntry", outcome), outcome);
        return;
    }
    if (interfaceName != playerInterface)
        return;

    if (const QVariant metadata = properties.value(QStringLiteral("Metadata")); metadata.isValid())
        applyMetadata(player, metadata, outcome);
    if (const QVariant status = property("PlaybackStatus"); status.isValid())
        applyStatus(player, status, outcome);
    if (const QVariant rateValue = property("Rate"); rateValue.isValid()) {
        const double rate = rateValue.typeId() == QMetaType::Double ? rateValue.toDouble()
            : integer(rateValue)                                    ? double(*integer(rateValue))
                                                                    : std::nan("");
        // MPRIS allows no negative rate; an absurd one would throw the estimate anywhere.
        if (std::isfinite(rate) && rate >= 0 && rate <= 1000)
            assign(player.rate, rate, outcome);
        else
            outcome.problems.append(QStringLiteral("Rate is not a rate"));
    }
    if (const QVariant positionValue = property("Position"); positionValue.isValid()) {
        if (const std::optional<qint64> position = integer(positionValue)) {
            player.positionMicroseconds = *position;
            player.positionReadAt = now;
            outcome.changed = true;
        } else {
            outcome.problems.append(QStringLiteral("Position is not a position"));
        }
    }
    applyFlag(player.canControl, property("CanControl"), "CanControl", outcome);
    applyFlag(player.canPlay, property("CanPlay"), "CanPlay", outcome);
    applyFlag(player.canPause, property("CanPause"), "CanPause", outcome);
    applyFlag(player.canGoNext, property("CanGoNext"), "CanGoNext", outcome);
    applyFlag(player.canGoPrevious, property("CanGoPrevious"), "CanGoPrevious", outcome);
}
