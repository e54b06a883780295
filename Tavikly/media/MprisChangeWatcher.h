// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

/*!
 * \brief Tells when a media player on the session bus announces a change: a property of its
 * player interface (org.mpris.MediaPlayer2.Player) changed, or an org.mpris.MediaPlayer2.* name
 * gained or lost its owner.
 *
 * Listens only between setListening(true) and setListening(false). The signals carry nothing the
 * media service trusts: any of them only asks for a read through the bridge. MPRIS does not
 * signal the position, so a seek shows at the next read. Main thread.
 */
class MprisChangeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MprisChangeWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~MprisChangeWatcher() override;

    void setListening(bool listening);
    [[nodiscard]] bool isListening() const { return m_listening; }

Q_SIGNALS:
    void playerChanged();

private Q_SLOTS:
    void handlePropertiesChanged(const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated);
    void handleNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};
