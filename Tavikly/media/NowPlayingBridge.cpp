// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlayingBridge.h"

#include "process/ChildProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace
{
// A present key of the wrong type fails the whole payload; null reads as absent.
template<typename T, typename Check, typename Convert>
bool readOptional(const QJsonObject &object, const char *key, std::optional<T> &field, Check isType, Convert convert)
{
    // True means that no wrong type was found, not that the field was filled: an absent key leaves
    // the field as it was.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!isType(value))
        return false;
    field = convert(value);
    return true;
}

bool readText(const QJsonObject &object, const char *key, std::optional<QString> &field)
{
    return readOptional(object, key, field, [](const QJsonValue &v) { return v.isString(); },
                        [](const QJsonValue &v) { return v.toString(); });
}

bool readNumber(const QJsonObject &object, const char *key, std::optional<double> &field)
{
    return readOptional(object, key, field, [](const QJsonValue &v) { return v.isDouble(); },
                        [](const QJsonValue &v) { return v.toDouble(); });
}

// JSON does not tell integers from fractions, so 4242.0 passes and 42.5 does not. The bound lies
// just under the largest qint64, about 9.22e18, so the conversion that follows a pass cannot
// overflow.
bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18;
}
} // namespace

std::optional<NowPlayingPayload> NowPlayingPayload::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue playing = object.value(QLatin1String("playing"));
    const QJsonValue title = object.value(QLatin1String("title"));
    // These two keys are required, so a null fails here although it is accepted for the optional
    // ones. An empty title is still a title and passes.
    if (!playing.isBool() || !title.isString())
        return std::nullopt;
    NowPlayingPayload payload;
    payload.playing = playing.toBool();
    payload.title = title.toString();
    // The chain stops at the first key of a wrong type. Fields read before it are already set by
    // then, but the half-filled payload is discarded below.
    const bool read = readOptional(object, "processIdentifier", payload.processIdentifier, isInteger,
                                   [](const QJsonValue &v) { return v.toInteger(); })
        && readText(object, "bundleIdentifier", payload.bundleIdentifier)
        && readText(object, "parentApplicationBundleIdentifier", payload.parentApplicationBundleIdentifier)
        && readText(object, "artist", payload.artist) && readText(object, "album", payload.album)
        && readNumber(object, "duration", payload.duration) && readNumber(object, "elapsedTime", payload.elapsedTime)
        && readText(object, "artworkData", payload.artworkData);
    if (!read)
        return std::nullopt;
    return payload;
}

NowPlayingBridge::NowPlayingBridge(ChildProcessRunner &runner, QString folder)
    : m_runner(runner)
    , m_folder(std::move(folder))
{
}

QString NowPlayingBridge::executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

std::optional<QString> NowPlayingBridge::locate() const
{
    // Never relative to the working folder: only where the application itself lies.
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder))
        return std::nullopt;
    const QString path = QDir(m_folder).filePath(QLatin1String(executableName));
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link to an executable file is accepted, while a
    // folder is refused even though it may carry the execute permission.
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    return path;
}

// Runs one child and sorts its outcome into a payload or a message. The tests go from the outside
// in: bridge present, finished in time, exit status, output whole, output not empty, JSON
// readable. Each relies on the ones before it.
NowPlayingBridge::FetchResult NowPlayingBridge::fetch(bool includeArtwork)
{
    const std::optional<QString> bridge = locate();
    if (!bridge)
        return {std::nullopt, notBundledMessage};
    QStringList arguments{QStringLiteral("get"), QStringLiteral("--now")};
    if (!includeArtwork)
        arguments << QStringLiteral("--no-artwork");
    // The caller waits for as long as this takes, up to 1200 ms with artwork and 450 ms without.
    const ProcessOutcome outcome = m_runner.run(*bridge, arguments, includeArtwork ? artworkTimeout : quickTimeout);
    // Tested before the exit status, so a run that was cut short is reported as a time-out
    // whatever status came with it.
    if (outcome.timedOut)
        return {std::nullopt, timedOutMessage};
    // A non-zero exit has two meanings, told apart by standard error: with "no bus" there the
    // message ends in "failed: no bus", and with nothing there it means that no media was found.
    if (outcome.status != 0) {
        const QString error = outcome.standardError.trimmed();
        return {std::nullopt, error.isEmpty() ? noMediaMessage : failedMessagePrefix + error};
    }
    // An output past its bound was cut: what is left of it is no payload.
    if (outcome.standardOutputOverflowed)
        return {std::nullopt, unreadableMessage};
    const QString output = outcome.standardOutput.trimmed();
    // The bare word null is a regular answer for nothing playing. It has to be caught before
    // decode, which accepts only an object and would make it count as unreadable.
    if (output.isEmpty() || output == QLatin1String("null"))
        return {std::nullopt, noActiveMediaMessage};
    std::optional<NowPlayingPayload> payload = NowPlayingPayload::decode(output.toUtf8());
    if (!payload)
        return {std::nullopt, unreadableMessage};
    // A paused player also ends here, so callers must look at the payload's playing field and not
    // take the message as proof of playback.
    return {std::move(payload), receivingMessage};
}

// Blocks for up to sendTimeout. A bridge that cannot be located and one that reports an error both
// give false, with no way to tell them apart.
bool NowPlayingBridge::send(qint32 code)
{
    const std::optional<QString> bridge = locate();
    if (!bridge)
        return false;
    return m_runner.run(*bridge, {QStringLiteral("send"), QString::number(code)}, sendTimeout).status == 0;
}
