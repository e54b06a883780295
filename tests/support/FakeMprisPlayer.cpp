// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutexLocker>

namespace
{
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
} // namespace

//! org.mpris.MediaPlayer2: who the player is.
class FakeMprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)

public:
    FakeMprisRootAdaptor(QObject *parent, QString desktopEntry)
        : QDBusAbstractAdaptor(parent)
        , m_desktopEntry(std::move(desktopEntry))
    {
    }
    [[nodiscard]] QString identity() const { return QStringLiteral("Tavikly test player"); }
    [[nodiscard]] QString desktopEntry() const { return m_desktopEntry; }
    [[nodiscard]] bool no() const { return false; }

private:
    QString m_desktopEntry;
};

//! org.mpris.MediaPlayer2.Player: what plays, and the transport.
class FakeMprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanControl READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(double Rate READ rate)

public:
    FakeMprisPlayerAdaptor(QObject *parent, std::shared_ptr<FakeMprisPlayer::State> state)
        : QDBusAbstractAdaptor(parent)
        , m_state(std::move(state))
    {
    }
    [[nodiscard]] QString playbackStatus() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->status;
    }
    [[nodiscard]] QVariantMap metadata() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->metadata;
    }
    [[nodiscard]] qlonglong position() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->position;
    }
    [[nodiscard]] double rate() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->rate;
    }
    [[nodiscard]] bool yes() const { return true; }

public Q_SLOTS:
    void PlayPause()
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->playPause;
    }
    void Next()
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->next;
    }
    void Previous()
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->previous;
    }

private:
    std::shared_ptr<FakeMprisPlayer::State> m_state;
};

FakeMprisPlayer::FakeMprisPlayer(QString suffix, QString desktopEntry)
    : m_suffix(std::move(suffix))
    , m_connectionName(QStringLiteral("tavik-fake-mpris-") + m_suffix)
    , m_state(std::make_shared<State>())
{
    m_state->desktopEntry = std::move(desktopEntry);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    stop();
}

QString FakeMprisPlayer::busName() const
{
    return QStringLiteral("org.mpris.MediaPlayer2.") + m_suffix;
}

bool FakeMprisPlayer::start()
{
    if (m_started || !QDBusConnection::sessionBus().isConnected())
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected() || bus.interface()->isServiceRegistered(busName())) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    auto *object = new QObject;
    new FakeMprisRootAdaptor(object, m_state->desktopEntry);
    m_root = new FakeMprisPlayerAdaptor(object, m_state);
    // Answers come from this thread, whatever the test's own thread is waiting for; the object is
    // registered there too, so QtDBus relays its adaptors' signals from their own thread.
    object->moveToThread(&m_thread);
    m_thread.start();
    m_started = true;
    bool registered = false;
    QMetaObject::invokeMethod(
        object, [&] { registered = QDBusConnection(m_connectionName).registerObject(playerPath, object); },
        Qt::BlockingQueuedConnection);
    return registered && bus.registerService(busName());
}

void FakeMprisPlayer::setHung(bool hung)
{
    if (!m_started || hung == m_hung)
        return;
    m_hung = hung;
    if (hung)
        QMetaObject::invokeMethod(m_root, [this] { m_release.acquire(); }, Qt::QueuedConnection);
    else
        m_release.release();
}

void FakeMprisPlayer::stop()
{
    if (!m_started)
        return;
    setHung(false);
    m_started = false;
    {
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(busName());
        bus.unregisterObject(playerPath);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Gone in its own thread, as it was registered there.
    QObject *object = m_root->parent();
    QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
    m_root = nullptr;
    m_thread.quit();
    m_thread.wait();
}

void FakeMprisPlayer::setStatus(const QString &status)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->status = status;
    }
    announce({{QStringLiteral("PlaybackStatus"), status}});
}

void FakeMprisPlayer::announce(const QVariantMap &changed)
{
    // As a real player does: every change of status or track is announced on the bus.
    if (!m_started)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(playerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    QDBusConnection(m_connectionName).send(signal);
}

void FakeMprisPlayer::setRawMetadata(const QVariantMap &metadata)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->metadata = metadata;
}

void FakeMprisPlayer::announceRaw(const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated)
{
    if (!m_started)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(playerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << invalidated;
    QDBusConnection(m_connectionName).send(signal);
}

void FakeMprisPlayer::announceSeeked(qint64 position)
{
    if (!m_started)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(playerPath, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
    signal << qlonglong(position);
    QDBusConnection(m_connectionName).send(signal);
}

void FakeMprisPlayer::setTrack(const QString &title, const QStringList &artists, const QString &album, qint64 lengthMicroseconds)
{
    QMutexLocker lock(&m_state->mutex);
    const QVariant art = m_state->metadata.value(QStringLiteral("mpris:artUrl"));
    m_state->metadata.clear();
    m_state->metadata.insert(QStringLiteral("mpris:trackid"),
                             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tavikly/track/1"))));
    m_state->metadata.insert(QStringLiteral("xesam:title"), title);
    m_state->metadata.insert(QStringLiteral("xesam:artist"), artists);
    if (!album.isEmpty())
        m_state->metadata.insert(QStringLiteral("xesam:album"), album);
    if (lengthMicroseconds > 0)
        m_state->metadata.insert(QStringLiteral("mpris:length"), qlonglong(lengthMicroseconds));
    if (art.isValid())
        m_state->metadata.insert(QStringLiteral("mpris:artUrl"), art);
    const QVariantMap metadata = m_state->metadata;
    lock.unlock();
    announce({{QStringLiteral("Metadata"), metadata}});
}

void FakeMprisPlayer::setPositionMicroseconds(qint64 position)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->position = position;
}

void FakeMprisPlayer::setArtUrl(const QString &url)
{
    QMutexLocker lock(&m_state->mutex);
    if (url.isEmpty())
        m_state->metadata.remove(QStringLiteral("mpris:artUrl"));
    else
        m_state->metadata.insert(QStringLiteral("mpris:artUrl"), url);
}

int FakeMprisPlayer::playPauseCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->playPause;
}

int FakeMprisPlayer::nextCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->next;
}

int FakeMprisPlayer::previousCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->previous;
}

#include "FakeMprisPlayer.moc"
