// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisReader_p.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace
{
// The answer to \a call read as what it asked for: the properties of one interface, or one of them.
MprisProperties::Values answerTo(const QDBusMessage &call, const QDBusMessage &reply)
{
    // Calls on other interfaces carry no properties to read. They still get default values, so
    // that the caller hears that the call ended.
    if (call.interface() != MprisProperties::propertiesInterface)
        return {};
    const QList<QVariant> asked = call.arguments();
    // A reply without arguments gives an invalid value here: GetAll then reports that it was no
    // dictionary, and Get reads as a property that is absent.
    const QVariant answer = reply.arguments().value(0);
    if (call.member() == QLatin1String("GetAll"))
        return MprisProperties::read(asked.value(0).toString(), answer);
    // Get returns a bare value, so it is put under the name that was asked for and passes the same
    // checks as a GetAll. An answer of 5000000 to Position becomes the map {"Position": 5000000}.
    if (call.member() == QLatin1String("Get"))
        return MprisProperties::read(asked.value(0).toString(), QVariantMap{{asked.value(1).toString(), answer}});
    return {};
}
} // namespace

MprisReader::MprisReader(QDBusConnection bus, int callTimeoutMs)
    : m_bus(std::move(bus))
    , m_callTimeoutMs(callTimeoutMs)
{
}

void MprisReader::follow()
{
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    m_bus.connect(bus, QStringLiteral("/org/freedesktop/DBus"), bus, QStringLiteral("NameOwnerChanged"), this,
                  SLOT(readNameOwnerChanged(QDBusMessage)));
    // The empty service name matches any sender, so one connection serves all players, including
    // those that appear later. The slots are found by their text, so renaming one compiles but
    // breaks the connection.
    m_bus.connect(QString(), MprisProperties::playerPath, MprisProperties::propertiesInterface, QStringLiteral("PropertiesChanged"),
                  this, SLOT(readPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), MprisProperties::playerPath, MprisProperties::playerInterface, QStringLiteral("Seeked"), this,
                  SLOT(readSeeked(QDBusMessage)));
}

void MprisReader::ask(quint64 id, const QDBusMessage &call)
{
    // Made on this thread, so the answer is read on it too.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
    // The call is captured along with the id, because a reply does not repeat which interface or
    // property was asked for.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, call](QDBusPendingCallWatcher *done) {
        // The watcher is still emitting its signal, so it may be deleted only once control is back
        // in the event loop.
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            Q_EMIT answered(id, answerTo(call, reply));
        else
            Q_EMIT failed(id, NowPlaying::cleanText(reply.errorMessage()));
    });
}

void MprisReader::readNameOwnerChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // Most names that come and go are not players'.
    if (arguments.size() != 3 || !MprisProperties::isPlayerName(arguments.at(0).toString()))
        return;
    Q_EMIT nameOwnerChanged(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2).toString());
}

void MprisReader::readPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString interfaceName = arguments.at(0).toString();
    if (interfaceName != MprisProperties::rootInterface && interfaceName != MprisProperties::playerInterface)
        return;
    const QVariant invalidated = arguments.size() > 2 ? MprisProperties::unwrapped(arguments.at(2)) : QVariant();
    // Only the fact that names were invalidated is passed on, not which. A third argument that is
    // missing or of another type counts as none.
    const bool invalidates = invalidated.typeId() == QMetaType::QStringList && !invalidated.toStringList().isEmpty();
    Q_EMIT propertiesChanged(message.service(), MprisProperties::read(interfaceName, arguments.at(1)), invalidates);
}

void MprisReader::readSeeked(const QDBusMessage &message)
{
    // Seeked carries a bare number, which gets the property's name and so the property's checks.
    // Without an argument the value is invalid and hasPosition stays false.
    const QVariantMap position{{QStringLiteral("Position"), message.arguments().value(0)}};
    Q_EMIT seeked(message.service(), MprisProperties::read(MprisProperties::playerInterface, position));
}

#include "moc_MprisReader_p.cpp"
