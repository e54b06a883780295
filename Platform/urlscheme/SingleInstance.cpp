// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace
{
// The object other processes call; it only forwards to the SingleInstance.
class SingleInstanceAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.zelmor.Tavik")
public:
    explicit SingleInstanceAdaptor(SingleInstance *owner)
        : QObject(owner)
        , m_owner(owner)
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void OpenURLs(const QStringList &urls) { m_owner->receive(urls); }

private:
    SingleInstance *m_owner;
};

constexpr int forwardTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, const QString &name, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_registered) {
        m_bus.unregisterObject(QLatin1String(objectPath));
        m_bus.unregisterService(m_name);
    }
}

SingleInstance::Role SingleInstance::claim(const QList<QUrl> &urls, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return Role::unavailable;
    };
    if (!m_bus.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(m_bus.lastError().message()));

    // The object first, so a later process that finds the name always finds someone answering.
    auto *adaptor = new SingleInstanceAdaptor(this);
    if (m_bus.registerObject(QLatin1String(objectPath), adaptor, QDBusConnection::ExportScriptableSlots)
        && m_bus.registerService(m_name)) {
        m_registered = true;
        return Role::primary;
    }
    m_bus.unregisterObject(QLatin1String(objectPath));
    delete adaptor;

    QStringList texts;
    for (const QUrl &url : urls)
        texts.append(url.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(m_name, QLatin1String(objectPath), QLatin1String(interfaceName),
                                                       QStringLiteral("OpenURLs"));
    call << texts;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, forwardTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Role::forwarded;
    return fail(QStringLiteral("the running Tavikly did not take the links: %1").arg(reply.errorMessage()));
}

void SingleInstance::receive(const QStringList &urls)
{
    QList<QUrl> parsed;
    for (const QString &text : urls)
        parsed.append(linkFromText(text));
    // Handling a link may run a modal alert; the caller must not wait for the user's answer.
    QMetaObject::invokeMethod(this, [this, parsed] { Q_EMIT urlsReceived(parsed); }, Qt::QueuedConnection);
}

QUrl SingleInstance::linkFromText(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

#include "SingleInstance.moc"
#include "moc_SingleInstance.cpp"
