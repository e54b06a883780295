// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>

class FakeMprisPlayerAdaptor;

/*!
 * \brief A media player on the test session's bus (org.mpris.MediaPlayer2.<suffix>), with
 * metadata, status, position and cover a test sets, counting the transport calls it gets.
 *
 * It answers on a bus connection and a thread of its own, so a test may wait for a child
 * process that asks it, or call it from the main thread, without blocking its answers.
 */
class FakeMprisPlayer
{
public:
    explicit FakeMprisPlayer(QString suffix, QString desktopEntry = {});
    ~FakeMprisPlayer();
    FakeMprisPlayer(const FakeMprisPlayer &) = delete;
    FakeMprisPlayer &operator=(const FakeMprisPlayer &) = delete;

    //! Takes the player's name; false without a session bus or when another holds it.
    [[nodiscard]] bool start();
    void stop();

    [[nodiscard]] QString busName() const;

    //! "Playing", "Paused" or "Stopped"; announced on the bus (PropertiesChanged), as setTrack() is.
    void setStatus(const QString &status);
    void setTrack(const QString &title, const QStringList &artists, const QString &album = {}, qint64 lengthMicroseconds = 0);
    void setPositionMicroseconds(qint64 position);
    //! mpris:artUrl; empty for none.
    void setArtUrl(const QString &url);

    /*!
     * \brief Replaces the metadata with \a metadata as it stands, whatever its types, without
     * announcing it: what GetAll answers from now on.
     */
    void setRawMetadata(const QVariantMap &metadata);
    //! Sends PropertiesChanged of \a interfaceName with \a changed as it stands, and \a invalidated.
    void announceRaw(const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated = {});
    //! Sends Seeked with \a position.
    void announceSeeked(qint64 position);

    /*!
     * \brief While true the player's thread is stuck and answers nothing, as a player that hangs;
     * its questions are answered once it is false again.
     */
    void setHung(bool hung);

    [[nodiscard]] int playPauseCount() const;
    [[nodiscard]] int nextCount() const;
    [[nodiscard]] int previousCount() const;

public:
    //! What the bus side reads, shared with its thread.
    struct State {
        mutable QMutex mutex;
        QString status = QStringLiteral("Stopped");
        QVariantMap metadata;
        qint64 position = 0;
        double rate = 1.0;
        QString desktopEntry;
        int playPause = 0;
        int next = 0;
        int previous = 0;
    };

private:
    void announce(const QVariantMap &changed);

    QString m_suffix;
    QString m_connectionName;
    std::shared_ptr<State> m_state;
    QThread m_thread;
    FakeMprisPlayerAdaptor *m_root = nullptr;
    bool m_started = false;
    bool m_hung = false;
    QSemaphore m_release;
};
