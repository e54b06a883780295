// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

//! The running mark at \a path, locked for this process; -1 when it cannot be.
int holdMark(const QString &path)
{
    if (path.isEmpty())
        return -1;
    // Not inherited: a program this instance starts must not hold the mark after it has gone.
    const int mark = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mark < 0)
        return -1;
    if (::flock(mark, LOCK_EX | LOCK_NB) != 0) {
        ::close(mark);
        return -1;
    }
    return mark;
}
} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, const QString &name, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_mark >= 0)
        ::close(m_mark);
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
        // Without the mark the launcher asks the bus, as it did before there was one.
        m_mark = holdMark(runningMarkPath(m_name));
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

QString SingleInstance::runningMarkPath(const QString &name)
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name + QStringLiteral(".running");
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
