// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakePortal.h"

#include "OwnBusName.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>

namespace
{
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/1_0/tavik");

QString pathOf(const QDBusUnixFileDescriptor &descriptor)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor.fileDescriptor())).symLinkTarget();
}

QVariantMap options(const QVariant &argument)
{
    return qdbus_cast<QVariantMap>(argument);
}

QList<QDBusUnixFileDescriptor> descriptors(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QList<QDBusUnixFileDescriptor>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusUnixFileDescriptor>>();
}
} // namespace

FakePortal::FakePortal(QObject *parent)
    : QDBusVirtualObject(parent)
    , m_connectionName(QStringLiteral("tavik-fake-portal"))
{
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
}

FakePortal::~FakePortal()
{
    stop();
}

bool FakePortal::start()
{
    auto bus = OwnBusName::connect(m_connectionName, service);
    return bus && bus->registerVirtualObject(path, this, QDBusConnection::SingleNode) && bus->registerService(service);
}

void FakePortal::stop()
{
    OwnBusName::release(m_connectionName, service, path);
}

QString FakePortal::introspect(const QString &) const
{
    return QStringLiteral(R"(<interface name="org.freedesktop.portal.Email">
  <method name="ComposeEmail"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface>
<interface name="org.freedesktop.portal.OpenURI">
  <method name="OpenFile"><arg type="s" direction="in"/><arg type="h" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface>
)");
}

bool FakePortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QVariantList arguments = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.portal.Email") && message.member() == QLatin1String("ComposeEmail")
        && arguments.size() == 2) {
        if (refusesEmail) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                                     QStringLiteral("No mail backend")));
            return true;
        }
        Email email{arguments.at(0).toString(), {}};
        for (const QDBusUnixFileDescriptor &descriptor : descriptors(options(arguments.at(1)).value(QStringLiteral("attachment_fds"))))
            email.attachments.append(pathOf(descriptor));
        emails.append(email);
    } else if (message.interface() == QLatin1String("org.freedesktop.portal.OpenURI") && message.member() == QLatin1String("OpenFile")
               && arguments.size() == 3) {
        openedFiles.append({arguments.at(0).toString(), pathOf(arguments.at(1).value<QDBusUnixFileDescriptor>()),
                            options(arguments.at(2)).value(QStringLiteral("ask")).toBool()});
    } else {
        return false;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
    return true;
}

#include "moc_FakePortal.cpp"
