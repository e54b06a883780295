// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretServiceStore.h"

#include "SecretServiceCalls_p.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace
{
// Asking the service is quick; only its prompts wait for the user, and those answer by signal.
constexpr int callTimeout = 5000;

QDBusMessage callService(const QDBusConnection &bus, const QString &method, const QVariantList &arguments)
{
    return bus.call(SecretService::serviceCall(method, arguments), QDBus::Block, callTimeout);
}

bool replied(const QDBusMessage &reply, int count)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == count;
}

/*!
 * One prompt of the Secret Service, shown and waited for. Destroyed unanswered, it stops
 * listening and leaves the prompt to the user: Prompt.Dismiss makes gnome-keyring 42 abort, and
 * the daemon the bus starts in its place has every keyring locked. Answering a prompt nobody
 * waits for any more unlocks (or makes) the keyring all the same, which the keyring watch sees.
 */
class ServicePrompt final : public QObject, public SecretStore::AccessRequest
{
    Q_OBJECT

public:
    ServicePrompt(QDBusConnection bus, QString path, SecretStore::AccessAnswered answered)
        : m_bus(std::move(bus))
        , m_path(std::move(path))
        , m_answered(std::move(answered))
    {
    }

    ~ServicePrompt() override
    {
        if (m_path.isEmpty())
            return;
        stopListening();
    }

    //! Shows the prompt; false when the service would not.
    bool show()
    {
        if (!m_bus.connect(SecretService::name, m_path, SecretService::promptInterface, QStringLiteral("Completed"), this,
                           SLOT(completed(bool, QDBusVariant))))
            return false;
        // No window to attach it to: the prompt is a window of its own.
        QDBusMessage prompt =
            QDBusMessage::createMethodCall(SecretService::name, m_path, SecretService::promptInterface, QStringLiteral("Prompt"));
        prompt << QString();
        const QDBusMessage reply = m_bus.call(prompt, QDBus::Block, callTimeout);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            stopListening();
            m_path.clear();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &)
    {
        // Answered: nothing is left to dismiss.
        stopListening();
        m_path.clear();
        if (m_answered)
            std::exchange(m_answered, {})(!dismissed);
    }

private:
    void stopListening()
    {
        m_bus.disconnect(SecretService::name, m_path, SecretService::promptInterface, QStringLiteral("Completed"), this,
                         SLOT(completed(bool, QDBusVariant)));
    }

    QDBusConnection m_bus;
    QString m_path;
    SecretStore::AccessAnswered m_answered;
};

//! An access that needs no prompt, answered on the next turn of the loop.
class GrantedAccess final : public QObject, public SecretStore::AccessRequest
{
public:
    explicit GrantedAccess(SecretStore::AccessAnswered answered)
    {
        QMetaObject::invokeMethod(
            this, [answered = std::move(answered)] { answered(true); }, Qt::QueuedConnection);
    }
};

//! Calls its function on each signal it is connected to.
class KeyringWatch final : public QObject
{
    Q_OBJECT

public:
    KeyringWatch(QObject *context, std::function<void()> changed)
        : QObject(context)
        , m_changed(std::move(changed))
    {
    }

public Q_SLOTS:
    // Takes the whole message: a slot taking QDBusObjectPath was refused in the application,
    // where the watch starts before QtDBus knows that type, and no signal ever came.
    void collectionSignal(const QDBusMessage &)
    {
        m_changed();
    }

private:
    std::function<void()> m_changed;
};
} // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout, QDBusConnection bus)
    : m_timeout(timeout)
    , m_bus(std::move(bus))
{
    SecretService::registerTypes();
}

SecretStore::Lookup SecretServiceStore::find(const QString &service, const QString &account)
{
    SecretService::LookupConversation conversation(m_bus, service, account);
    SecretService::converse(conversation, m_timeout);
    return conversation.answer();
}

void SecretServiceStore::findLater(const QString &service, const QString &account, QObject *context, Found found)
{
    SecretService::converseLater(std::make_unique<SecretService::LookupConversation>(m_bus, service, account), m_timeout, context,
                                 std::move(found));
}

std::optional<QString> SecretServiceStore::add(const QString &service, const QString &account, const QString &label,
                                               const QByteArray &secret)
{
    SecretService::AddConversation conversation(m_bus, service, account, label, secret);
    SecretService::converse(conversation, m_timeout);
    return conversation.answer();
}

std::unique_ptr<SecretStore::AccessRequest> SecretServiceStore::requestAccess(const QString &service, const QString &account,
                                                                              AccessAnswered answered)
{
    // What to unlock: the locked items, else the default keyring, made first when missing.
    const QDBusMessage search =
        callService(m_bus, QStringLiteral("SearchItems"), {QVariant::fromValue(SecretService::attributes(service, account))});
    if (!replied(search, 2))
        return nullptr;
    const auto lockedItems = qdbus_cast<QList<QDBusObjectPath>>(search.arguments().at(1));
    const auto unlockedItems = qdbus_cast<QList<QDBusObjectPath>>(search.arguments().at(0));
    if (lockedItems.isEmpty() && !unlockedItems.isEmpty())
        return std::make_unique<GrantedAccess>(std::move(answered));

    QString prompt;
    if (!lockedItems.isEmpty()) {
        const QDBusMessage unlock = callService(m_bus, QStringLiteral("Unlock"), QVariantList{QVariant::fromValue(lockedItems)});
        if (!replied(unlock, 2))
            return nullptr;
        prompt = qdbus_cast<QDBusObjectPath>(unlock.arguments().at(1)).path();
    } else {
        const QDBusMessage alias = callService(m_bus, QStringLiteral("ReadAlias"), QVariantList{QStringLiteral("default")});
        if (!replied(alias, 1))
            return nullptr;
        const QDBusObjectPath collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0));
        if (collection.path() == SecretService::noObject) {
            const QVariantMap properties{{QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Default keyring")}};
            const QDBusMessage create = callService(m_bus, QStringLiteral("CreateCollection"), QVariantList{properties, QStringLiteral("default")});
            if (!replied(create, 2))
                return nullptr;
            prompt = qdbus_cast<QDBusObjectPath>(create.arguments().at(1)).path();
        } else {
            const QDBusMessage unlock = callService(m_bus, QStringLiteral("Unlock"), QVariantList{QVariant::fromValue(QList<QDBusObjectPath>{collection})});
            if (!replied(unlock, 2))
                return nullptr;
            prompt = qdbus_cast<QDBusObjectPath>(unlock.arguments().at(1)).path();
        }
    }
    if (prompt.isEmpty() || prompt == SecretService::noObject)
        return std::make_unique<GrantedAccess>(std::move(answered));
    auto request = std::make_unique<ServicePrompt>(m_bus, prompt, std::move(answered));
    if (!request->show())
        return nullptr;
    return request;
}

void SecretServiceStore::watchKeyrings(QObject *context, std::function<void()> changed)
{
    auto *watch = new KeyringWatch(context, std::move(changed));
    for (const char *signal : {"CollectionChanged", "CollectionCreated", "CollectionDeleted"})
        m_bus.connect(SecretService::name, SecretService::path, SecretService::serviceInterface, QLatin1String(signal), watch,
                      SLOT(collectionSignal(QDBusMessage)));
}

#include "SecretServiceStore.moc"
