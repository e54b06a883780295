// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the now-playing layer's tests.

#include "nowplaying/NowPlayingPlayers.h"

#include "TestTime.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace NowPlayingTesting
{
inline const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString root = QStringLiteral("org.mpris.MediaPlayer2");
inline constexpr qint64 second = 1'000'000;

inline QStringList busPlayers()
{
    return QDBusConnection::sessionBus().interface()->registeredServiceNames().value().filter(
        QRegularExpression(QStringLiteral("^org\\.mpris\\.MediaPlayer2\\.")));
}

inline std::optional<NowPlayingPlayer> find(const NowPlayingPlayers &layer, const QString &busName)
{
    return layer.player(busName);
}

// The title of \a busName as the layer has it, or "<absent>" / "<unread>".
inline QString titleOf(const NowPlayingPlayers &layer, const QString &busName)
{
    const std::optional<NowPlayingPlayer> found = find(layer, busName);
    return !found ? QStringLiteral("<absent>") : !found->isRead ? QStringLiteral("<unread>") : found->title;
}

inline QString shownName(const NowPlayingPlayers &layer)
{
    const std::optional<NowPlayingPlayer> shown = layer.shownPlayer();
    return shown ? shown->busName : QString();
}

// Measures how long the main thread goes without running a timer: the longest gap is how long
// it was blocked at worst.
class MainThreadPulse
{
public:
    MainThreadPulse()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        restart();
        m_timer.start();
    }
    void restart()
    {
        m_since.start();
        m_longest = 0;
    }
    [[nodiscard]] qint64 longestGapMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

inline QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace NowPlayingTesting
