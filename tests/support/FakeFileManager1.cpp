// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeFileManager1.h"

#include "OwnBusName.h"

#include <QDBusConnection>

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
    auto bus = OwnBusName::connect(connectionName, service);
    return bus && bus->registerObject(path, this, QDBusConnection::ExportAllSlots) && bus->registerService(service);
}

void FakeFileManager1::stop()
{
    OwnBusName::release(connectionName, service, path);
}

void FakeFileManager1::ShowItems(const QStringList &uris, const QString &)
{
    shownItems.append(uris);
    if (!answers)
        setDelayedReply(true);
}

#include "moc_FakeFileManager1.cpp"
