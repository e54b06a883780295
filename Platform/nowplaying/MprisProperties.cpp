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
using MprisProperties::Metadata;
using MprisProperties::Outcome;

// Writes only on a difference, so a value sent again unchanged raises no change. The flag is
// raised here and not lowered, which lets one Outcome collect the result of many fields in a row.
template<typename T>
void assign(T &field, const T &value, Outcome &outcome)
{
    if (field == value)
        return;
    field = value;
    outcome.changed = true;
}

// A value the player gave; one it did not give, or gave wrong, leaves the field as it is.
template<typename T>
void assignGiven(T &field, const std::optional<T> &value, Outcome &outcome)
{
    if (value)
        assign(field, *value, outcome);
}

// Compares the exact type instead of asking whether the value converts, because QVariant would
// also turn a number or a boolean into a string and let it pass as text.
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A text value cleaned and cut; a value of another type is reported and read as empty.
QString text(const QVariant &value, const char *name, QStringList &problems)
{
    // An invalid variant is what a map lookup gives for a missing key. Absence is ordinary and
    // goes unreported; only a value of the wrong type becomes a problem.
    if (!value.isValid())
        return {};
    if (!isText(value)) {
        problems.append(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
        return {};
    }
    return NowPlaying::cleanText(value.toString());
}

QStringList artists(const QVariant &value, QStringList &problems)
{
    if (!value.isValid())
        return {};
    // Some players send one artist as plain text; it is read as the one artist it is.
    if (isText(value)) {
        const QString artist = NowPlaying::cleanText(value.toString());
        // Text that cleans to nothing gives an empty list, not a list with one blank name in it.
        return artist.isEmpty() ? QStringList() : QStringList{artist};
    }
    // unwrapped() has already turned a marshalled list of strings into a QStringList, so a list of
    // other elements fails here.
    if (value.typeId() != QMetaType::QStringList) {
        problems.append(QStringLiteral("xesam:artist is not a list of texts"));
        return {};
    }
    const QStringList all = value.toStringList();
    if (all.size() > NowPlayingPlayer::maxArtists)
        problems.append(QStringLiteral("%1 artists").arg(all.size()));
    QStringList kept;
    // The limit counts names kept, not names looked at, so blank ones take no place. With a limit
    // of 2, the list "", "A", "B", "C" gives "A" and "B".
    for (qsizetype i = 0; i < all.size() && kept.size() < NowPlayingPlayer::maxArtists; ++i) {
        const QString artist = NowPlaying::cleanText(all.at(i));
        if (!artist.isEmpty())
            kept.append(artist);
    }
    return kept;
}

// A missing or refused entry leaves its member at the default, and apply() then writes that
// default over the old track's value, so nothing of the previous track lingers. Only a value that
// is no dictionary gives none, which leaves the player's metadata as it was.
std::optional<Metadata> metadata(const QVariant &raw, QStringList &problems)
{
    const QVariant value = MprisProperties::unwrapped(raw);
    if (value.typeId() != QMetaType::QVariantMap) {
        problems.append(QStringLiteral("Metadata is not a dictionary"));
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    // Entries are unwrapped one by one, because unwrapping the dictionary does not reach the
    // values inside it.
    const auto field = [&map](const char *key) { return MprisProperties::unwrapped(map.value(QLatin1String(key))); };

    Metadata read;
    const QVariant id = field("mpris:trackid");
    // An object path is its own D-Bus type and would fail isText(), so its path is taken out
    // first. Ids sent as plain text go through text() like the other fields.
    if (id.userType() == qMetaTypeId<QDBusObjectPath>())
        read.trackId = NowPlaying::cleanText(id.value<QDBusObjectPath>().path());
    else
        read.trackId = text(id, "mpris:trackid", problems);
    read.title = text(field("xesam:title"), "xesam:title", problems);
    if (const QVariant length = field("mpris:length"); length.isValid()) {
        read.lengthMicroseconds = MprisProperties::integer(length);
        // A negative number is already stored at this point, hence the reset below. Zero passes
        // and is kept; estimatedPositionMicroseconds() then sets no limit by length.
        if (!read.lengthMicroseconds || *read.lengthMicroseconds < 0) {
            problems.append(QStringLiteral("mpris:length is not a length"));
            read.lengthMicroseconds.reset();
        }
    }
    read.artists = artists(field("xesam:artist"), problems);
    read.album = text(field("xesam:album"), "xesam:album", problems);
    // An address is not shown, only read; the same bound keeps it small all the same.
    const QVariant art = field("mpris:artUrl");
    // Unlike the shown texts, an address is neither cleaned nor cut, since either could make it
    // name something else. One longer than 8192 UTF-16 units is dropped whole, leaving artUrl
    // empty without a problem entry.
    if (art.isValid() && !isText(art))
        problems.append(QStringLiteral("mpris:artUrl is not text"));
    else if (art.isValid() && art.toString().size() <= 8192)
        read.artUrl = art.toString();
    return read;
}

std::optional<NowPlayingPlayer::Status> status(const QVariant &value, QStringList &problems)
{
    // Built once under the language's guard for local statics and only read afterwards, so threads
    // calling read() at the same time can share it.
    static const QHash<QString, NowPlayingPlayer::Status> statuses{
        {QStringLiteral("Playing"), NowPlayingPlayer::Status::playing},
        {QStringLiteral("Paused"), NowPlayingPlayer::Status::paused},
        {QStringLiteral("Stopped"), NowPlayingPlayer::Status::stopped},
    };
    // The match is exact, case included: "playing" is refused, and the player keeps the status it
    // had.
    const auto found = isText(value) ? statuses.constFind(value.toString()) : statuses.cend();
    if (found == statuses.cend()) {
        problems.append(QStringLiteral("PlaybackStatus is not Playing, Paused or Stopped"));
        return std::nullopt;
    }
    return *found;
}

std::optional<double> rate(const QVariant &value, QStringList &problems)
{
    const std::optional<qint64> whole = MprisProperties::integer(value);
    // A double is taken directly because integer() would cut 1.5 down to 1. NaN stands for "no
    // number at all", so the isfinite() test refuses it together with real infinities.
    const double read = value.typeId() == QMetaType::Double ? value.toDouble() : whole ? double(*whole) : std::nan("");
    // MPRIS allows no negative rate; an absurd one would throw the estimate anywhere.
    if (std::isfinite(read) && read >= 0 && read <= 1000)
        return read;
    problems.append(QStringLiteral("Rate is not a rate"));
    return std::nullopt;
}

std::optional<bool> flag(const QVariant &value, const char *name, QStringList &problems)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::Bool) {
        problems.append(QStringLiteral("%1 is not a boolean").arg(QLatin1String(name)));
        return std::nullopt;
    }
    return value.toBool();
}

void readPlayer(MprisProperties::Values &values, const QVariantMap &properties)
{
    const auto property = [&properties](const char *name) {
        return MprisProperties::unwrapped(properties.value(QLatin1String(name)));
    };
    QStringList &problems = values.problems;
    // PropertiesChanged usually carries only some properties, so each one missing stays none and
    // apply() leaves its field alone. Metadata goes in raw because metadata() unwraps it itself.
    if (const QVariant raw = properties.value(QStringLiteral("Metadata")); raw.isValid())
        values.metadata = metadata(raw, problems);
    if (const QVariant value = property("PlaybackStatus"); value.isValid())
        values.status = status(value, problems);
    if (const QVariant value = property("Rate"); value.isValid())
        values.rate = rate(value, problems);
    if (const QVariant value = property("Position"); value.isValid()) {
        values.hasPosition = true;
        values.positionMicroseconds = MprisProperties::integer(value);
        if (!values.positionMicroseconds)
            problems.append(QStringLiteral("Position is not a position"));
    }
    values.canControl = flag(property("CanControl"), "CanControl", problems);
    values.canPlay = flag(property("CanPlay"), "CanPlay", problems);
    values.canPause = flag(property("CanPause"), "CanPause", problems);
    values.canGoNext = flag(property("CanGoNext"), "CanGoNext", problems);
    values.canGoPrevious = flag(property("CanGoPrevious"), "CanGoPrevious", problems);
}
} // namespace

bool MprisProperties::isPlayerName(const QString &name)
{
    static const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
    // The prefix alone is 23 characters and names no player, so a name needs at least 24. 255 is
    // the D-Bus limit on the length of a bus name.
    return name.size() > prefix.size() && name.size() <= 255 && name.startsWith(prefix);
}

QVariant MprisProperties::unwrapped(const QVariant &value)
{
    QVariant result = value;
    // A hostile player may nest variants; a few levels are unwrapped, deeper ones are left.
    for (int depth = 0; depth < 4 && result.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        result = result.value<QDBusVariant>().variant();
    // A QDBusArgument is a value still in marshalled form, and the cast must fit its signature, so
    // that is looked at first. Any other signature is returned untouched and then fails the
    // callers' type checks, as does a variant nested five deep.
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
        // Each of these types fits in 64 signed bits, so the conversion loses nothing.
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong raw = value.toULongLong();
        // A value above 9223372036854775807 would turn negative in the cast, so it counts as no
        // integer.
        return raw > qulonglong(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(qint64(raw));
    }
    case QMetaType::Double: {
        const double raw = value.toDouble();
        // The range is checked before the cast, because converting a double that does not fit is
        // undefined behaviour. Fractions are dropped toward zero: 1500.7 gives 1500.
        if (!std::isfinite(raw) || std::abs(raw) >= 0x1p62)
            return std::nullopt;
        return qint64(raw);
    }
    default:
        return std::nullopt;
    }
}

MprisProperties::Values MprisProperties::read(const QString &interfaceName, const QVariant &properties)
{
    Values values;
    values.interfaceName = interfaceName;
    const QVariant map = unwrapped(properties);
    // The caller learns of this through isDictionary; no problem entry is added, and every
    // optional value stays none.
    if (map.typeId() != QMetaType::QVariantMap) {
        values.isDictionary = false;
        return values;
    }
    const QVariantMap read = map.toMap();
    if (interfaceName == rootInterface) {
        if (const QVariant identity = unwrapped(read.value(QStringLiteral("Identity"))); identity.isValid())
            values.identity = text(identity, "Identity", values.problems);
        if (const QVariant entry = unwrapped(read.value(QStringLiteral("DesktopEntry"))); entry.isValid())
            values.desktopEntry = text(entry, "DesktopEntry", values.problems);
    } else if (interfaceName == playerInterface) {
        // The two interfaces do not mix: an Identity among the player interface's values is not
        // looked up. For an unknown interface the result holds only its name.
        readPlayer(values, read);
    }
    return values;
}

void MprisProperties::apply(NowPlayingPlayer &player, const Values &values, Scheduler::TimePoint now, Outcome &outcome)
{
    // Problems are passed on even when no field changes, so a refused value can still be logged.
    outcome.problems += values.problems;
    assignGiven(player.identity, values.identity, outcome);
    assignGiven(player.desktopEntry, values.desktopEntry, outcome);
    if (const std::optional<Metadata> &metadata = values.metadata) {
        // Streams keep one id and change the title: that is a new track too.
        if (metadata->trackId != player.trackId || metadata->title != player.title)
            outcome.trackChanged = true;
        // These assignments must follow the comparison above, which needs the old id and title.
        // trackChanged only reports the new track: the old position stays in the player unless the
        // same values bring another.
        assign(player.trackId, metadata->trackId, outcome);
        assign(player.title, metadata->title, outcome);
        assign(player.artists, metadata->artists, outcome);
        assign(player.album, metadata->album, outcome);
        assign(player.lengthMicroseconds, metadata->lengthMicroseconds, outcome);
        assign(player.artUrl, metadata->artUrl, outcome);
    }
    // Written out instead of using assignGiven(), because a status change has to raise a second
    // flag as well.
    if (values.status && *values.status != player.status) {
        player.status = *values.status;
        outcome.changed = true;
        outcome.statusChanged = true;
    }
    assignGiven(player.rate, values.rate, outcome);
    // A position counts as a change even when the number is the same, because the time it was read
    // at moves. If 5 s is read twice, ten seconds apart, a playing track's estimate falls back to
    // 5 s at the second reading. The two fields must be set together, or the estimate would add
    // the wrong elapsed time.
    if (values.positionMicroseconds) {
        player.positionMicroseconds = values.positionMicroseconds;
        player.positionReadAt = now;
        outcome.changed = true;
    }
    assignGiven(player.canControl, values.canControl, outcome);
    assignGiven(player.canPlay, values.canPlay, outcome);
    assignGiven(player.canPause, values.canPause, outcome);
    assignGiven(player.canGoNext, values.canGoNext, outcome);
    assignGiven(player.canGoPrevious, values.canGoPrevious, outcome);
}
