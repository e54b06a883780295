// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisScriptRunner.h"

#include "MediaScripts.h"
#include "log/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace
{
// Answers a script by comparing its text with what MediaScripts builds for Spotify and making the
// matching D-Bus call, so the script itself is never interpreted. Both public entry points go
// through answer, and only execute logs the reason for a failure. Values in a reply may still be
// wrapped for D-Bus, so the helpers here unwrap them and turn them into strings. A status answer
// has five items in a fixed order: state, title, artist, duration, position.
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString spotifyApplication = QStringLiteral("Spotify");

// A property value as it arrives: plain, or still wrapped for D-Bus.
QVariant unwrap(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

// GetAll's map and the Metadata map nested in it can both arrive as a QDBusArgument, which toMap
// cannot read and which has to be cast. A value that is no map gives an empty one, so later
// lookups find nothing instead of failing.
QVariantMap dictionary(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (plain.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(plain.value<QDBusArgument>());
    return plain.toMap();
}

// A list becomes one line, so the artists "A" and "B" read as "A, B". A property that is absent
// gives an empty string.
QString text(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (plain.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QStringList>(plain.value<QDBusArgument>()).join(QStringLiteral(", "));
    if (plain.userType() == QMetaType::QStringList)
        return plain.toStringList().join(QStringLiteral(", "));
    return plain.toString();
}

// A microsecond count scaled to the script's unit; "" when the player does not say.
QString scaled(const QVariant &value, double divisor)
{
    // With the default six digits a long duration would turn into exponent form: 3723456000
    // microseconds divided by 1e3 must print as 3723456, not 3.72346e+06. An unknown value stays
    // "" so that it differs from a real "0".
    bool ok = false;
    const double number = unwrap(value).toDouble(&ok);
    return ok && value.isValid() ? QString::number(number / divisor, 'g', 15) : QString();
}

// Blocks the calling thread until the reply comes or callTimeout runs out. A time-out or a D-Bus
// error comes back as a message of error type, so callers must check the type before they read
// arguments.
QDBusMessage call(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                  const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A player that is not running is never started to answer.
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, int(MprisScriptRunner::callTimeout.count()));
}
} // namespace

MprisScriptRunner::MprisScriptRunner(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool MprisScriptRunner::isRunning(const QString &bundleIdentifier) const
{
    if (bundleIdentifier != spotifyIdentifier)
        return false;
    // The bus itself is asked who owns the name, not the player, so a player that is slow to
    // respond still counts as running. The arguments are tested for emptiness before constFirst,
    // which needs at least one.
    const QDBusMessage reply = call(m_bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {spotifyBusName});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool();
}

std::optional<MediaScriptResult> MprisScriptRunner::execute(const QString &source)
{
    QString failure;
    std::optional<MediaScriptResult> result = answer(source, failure);
    if (!result)
        Logger::write(LogMessages::mediaAppleEventFailed, {failure});
    return result;
}

// The reason for a failure is collected only because answer requires somewhere to put it; on this
// path it is dropped and nothing is logged.
std::optional<QStringList> MprisScriptRunner::stringListOffMain(const QString &source, int minimumCount)
{
    QString failure;
    return listOf(answer(source, failure), minimumCount);
}

std::optional<MediaScriptResult> MprisScriptRunner::answer(const QString &source, QString &failure) const
{
    if (source == MediaScripts::statusScript(spotifyApplication)) {
        const QDBusMessage reply = call(m_bus, spotifyBusName, playerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("GetAll"), {playerInterface});
        // No reply is a failure, unlike a player that replies that it is stopped, which is a valid
        // answer below.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            failure = QStringLiteral("Spotify: %1").arg(reply.errorMessage());
            return std::nullopt;
        }
        const QVariantMap properties = dictionary(reply.arguments().constFirst());
        // MPRIS spells the states "Playing", "Paused" and "Stopped", hence the lower case. An
        // absent or unknown state is treated as stopped, and that list carries an empty title.
        const QString state = text(properties.value(QStringLiteral("PlaybackStatus"))).toLower();
        if (state != QLatin1String("playing") && state != QLatin1String("paused"))
            return MediaScriptResult{QStringList{QStringLiteral("stopped"), {}, {}, QStringLiteral("0"), QStringLiteral("0")}, {}};
        const QVariantMap metadata = dictionary(properties.value(QStringLiteral("Metadata")));
        // The two divisors differ because the script gives duration in milliseconds but position
        // in seconds: a length of 215000000 becomes "215000" and a position of 42500000 becomes
        // "42.5".
        return MediaScriptResult{QStringList{state, text(metadata.value(QStringLiteral("xesam:title"))),
                                             text(metadata.value(QStringLiteral("xesam:artist"))),
                                             scaled(metadata.value(QStringLiteral("mpris:length")), 1e3),
                                             scaled(properties.value(QStringLiteral("Position")), 1e6)},
                                 {}};
    }
    // The script text for each command is built in turn and compared whole; the first match makes
    // the call and returns from inside the loop.
    for (const auto &[command, method] : {std::pair{MediaCommand::previous, "Previous"}, std::pair{MediaCommand::playPause, "PlayPause"},
                                          std::pair{MediaCommand::next, "Next"}}) {
        if (source != MediaScripts::transportScript(spotifyApplication, command))
            continue;
        const QDBusMessage reply = call(m_bus, spotifyBusName, playerPath, playerInterface, QLatin1String(method), {});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            failure = QStringLiteral("Spotify: %1").arg(reply.errorMessage());
            return std::nullopt;
        }
        // An empty result still means success, since a transport command has nothing to report
        // beyond having a value at all.
        return MediaScriptResult{};
    }
    // Music does not exist here and browsers offer no tab scripting.
    failure = QStringLiteral("no application on this system answers this script: %1").arg(source.section(u'\n', 0, 0));
    return std::nullopt;
}
