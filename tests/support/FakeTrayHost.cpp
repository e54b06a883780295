// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTrayHost.h"

#include "OwnBusName.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QPoint>

namespace
{
const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString path = QStringLiteral("/StatusNotifierWatcher");
const QString connectionName = QStringLiteral("tavik-fake-tray-host");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
} // namespace

FakeTrayHost::~FakeTrayHost()
{
    stop();
}

bool FakeTrayHost::start()
{
    auto bus = OwnBusName::connect(connectionName, service);
    return bus
        && bus->registerObject(path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties)
        && bus->registerService(service);
}

void FakeTrayHost::stop()
{
    OwnBusName::release(connectionName, service, path);
}

bool FakeTrayHost::activateFirstItem(QPoint position)
{
    if (m_items.isEmpty())
        return false;
    const QString item = m_items.constFirst();
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    QDBusMessage click = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QStringLiteral("Activate"));
    click << position.x() << position.y();
    // Waits with the event loop running, as a panel's tray does: the item may still be asking this
    // watcher something, and a blocking call would hold both until the time-out.
    QDBusPendingCallWatcher pending(QDBusConnection(connectionName).asyncCall(click, 5000));
    if (!pending.isFinished()) {
        QEventLoop loop;
        QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning("Activating the tray item %s failed: %s", qPrintable(item), qPrintable(reply.errorMessage()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void FakeTrayHost::RegisterStatusNotifierItem(const QString &serviceOrPath)
{
    // An item names its bus name (then its object is at the usual path) or only its path.
    const QString item = serviceOrPath.startsWith(QLatin1Char('/')) ? message().service() + serviceOrPath : serviceOrPath + itemPath;
    if (!m_items.contains(item))
        m_items.append(item);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeTrayHost::RegisterStatusNotifierHost(const QString &)
{
    Q_EMIT StatusNotifierHostRegistered();
}

#include "moc_FakeTrayHost.cpp"
