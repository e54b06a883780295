// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeFileManager1.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace
{
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");
const QString connectionName = QStringLiteral("tavik-fake-file-manager");
} // namespace

FakeFileManager1::~FakeFileManager1()
{
    stop();
}

bool FakeFileManager1::start()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    if (!bus.isConnected() || bus.interface()->isServiceRegistered(service))
        return false;
    return bus.registerObject(path, this, QDBusConnection::ExportAllSlots) && bus.registerService(service);
}

void FakeFileManager1::stop()
{
    QDBusConnection bus(connectionName);
    if (!bus.isConnected())
        return;
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connectionName);
}

void FakeFileManager1::ShowItems(const QStringList &uris, const QString &)
{
    shownItems.append(uris);
    if (!answers)
        setDelayedReply(true);
}

#include "moc_FakeFileManager1.cpp"
