// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisChangeWatcher.h"

namespace
{
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The final dot matters: only names with a player part after it match, not the bare prefix.
const QString playerNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
} // namespace

// Subscribes to nothing; signals arrive only after setListening(true).
MprisChangeWatcher::MprisChangeWatcher(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

MprisChangeWatcher::~MprisChangeWatcher()
{
    // Does nothing if listening never began.
    setListening(false);
}

void MprisChangeWatcher::setListening(bool listening)
{
    // Without a bus connection the flag stays as it was, so a failed start still reads as not
    // listening and can be tried again.
    if (listening == m_listening || !m_bus.isConnected())
        return;
    m_listening = listening;
    // The bus filters by the first argument, so other objects' property changes never wake us.
    const QStringList playerOnly{playerInterface};
    if (listening) {
        // The empty service name accepts any sender, so players need not be known beforehand.
        m_bus.connect(QString(), playerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), playerOnly, QString(), this,
                      SLOT(handlePropertiesChanged(QString, QVariantMap, QStringList)));
        // This subscription has no argument filter, so the slot sorts out the player names itself.
        m_bus.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                      SLOT(handleNameOwnerChanged(QString, QString, QString)));
    } else {
        // Has to repeat the arguments of the connect above, or Qt finds no matching subscription
        // to remove.
        m_bus.disconnect(QString(), playerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), playerOnly, QString(),
                         this, SLOT(handlePropertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.disconnect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                         SLOT(handleNameOwnerChanged(QString, QString, QString)));
    }
}

void MprisChangeWatcher::handlePropertiesChanged(const QString &interfaceName, const QVariantMap &, const QStringList &)
{
    // The flag drops a signal delivered after listening ended.
    if (m_listening && interfaceName == playerInterface)
        Q_EMIT playerChanged();
}

void MprisChangeWatcher::handleNameOwnerChanged(const QString &name, const QString &, const QString &)
{
    // Owners are not compared, so a player's start, exit and handover all count as a change.
    if (m_listening && name.startsWith(playerNamePrefix))
        Q_EMIT playerChanged();
}

#include "moc_MprisChangeWatcher.cpp"
