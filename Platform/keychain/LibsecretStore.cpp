// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibsecretStore.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
// Matched by service and account alone, as the other desktop's keychain names an item; the
// schema's name is still written into items this store adds.
const SecretSchema *schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.zelmor.Tavik.Secret";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListDeleter {
    void operator()(GList *items) const { g_list_free_full(items, g_object_unref); }
};
struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueDeleter>;

/*!
 * Runs \a work (libsecret's blocking calls) on a thread of its own and waits for it at most
 * \a timeout; past that the caller goes on with \a expired's answer and the work is left to end
 * on its own, its answer dropped. A timer on the caller's loop could not do this: libsecret's
 * synchronous calls turn a loop of their own. Nor can the call be cancelled: cancelled while a
 * prompt comes up, libsecret waits for ever, and gnome-keyring 42 may quit, taking every
 * unlocked keyring with it. These calls never ask for a prompt, so only a service that hangs
 * runs into the time-out.
 */
template<typename Result, typename Work, typename Expired>
Result bounded(std::chrono::milliseconds timeout, Work work, Expired expired)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<Result> result;
    };
    const auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        Result result = work();
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->finished.notify_one();
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (!shared->finished.wait_for(lock, timeout, [&] { return shared->result.has_value(); }))
        return expired();
    return std::move(*shared->result);
}

QString timeoutMessage(std::chrono::milliseconds timeout)
{
    return QStringLiteral("The Secret Service did not answer within %1 s.")
        .arg(QString::number(double(timeout.count()) / 1000.0));
}

//! The error's own text; "Keychain error <code>" when it has none.
QString messageOf(const Error &error)
{
    if (!error)
        return QStringLiteral("Keyring error 0");
    if (error->message && *error->message)
        return QString::fromUtf8(error->message);
    return QStringLiteral("Keyring error %1").arg(error->code);
}

SecretStore::Lookup failure(const QString &message)
{
    return {SecretStore::Lookup::Status::error, {}, message};
}

SecretStore::Lookup locked(const QString &message)
{
    return {SecretStore::Lookup::Status::locked, {}, message};
}

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString noObject = QStringLiteral("/");
// Asking the service is quick; only its prompts wait for the user, and those answer by signal.
constexpr int callTimeout = 5000;

QDBusMessage callService(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsName, secretsPath, serviceInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeout);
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
    ServicePrompt(QString path, SecretStore::AccessAnswered answered)
        : m_path(std::move(path))
        , m_answered(std::move(answered))
    {
    }

    ~ServicePrompt() override
    {
        if (m_path.isEmpty())
            return;
        QDBusConnection::sessionBus().disconnect(secretsName, m_path, promptInterface, QStringLiteral("Completed"), this,
                                                 SLOT(completed(bool, QDBusVariant)));
    }

    //! Shows the prompt; false when the service would not.
    bool show()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.connect(secretsName, m_path, promptInterface, QStringLiteral("Completed"), this,
                         SLOT(completed(bool, QDBusVariant))))
            return false;
        // No window to attach it to: the prompt is a window of its own.
        QDBusMessage prompt = QDBusMessage::createMethodCall(secretsName, m_path, promptInterface, QStringLiteral("Prompt"));
        prompt << QString();
        const QDBusMessage reply = bus.call(prompt, QDBus::Block, callTimeout);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            bus.disconnect(secretsName, m_path, promptInterface, QStringLiteral("Completed"), this,
                           SLOT(completed(bool, QDBusVariant)));
            m_path.clear();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &)
    {
        // Answered: nothing is left to dismiss.
        QDBusConnection::sessionBus().disconnect(secretsName, m_path, promptInterface, QStringLiteral("Completed"), this,
                                                 SLOT(completed(bool, QDBusVariant)));
        m_path.clear();
        if (m_answered)
            std::exchange(m_answered, {})(!dismissed);
    }

private:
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

/*!
 * The lookup itself, over libsecret's blocking calls: every matching item, locked or not, and
 * nothing unlocked. Runs on a thread of its own (see bounded()).
 */
SecretStore::Lookup lookUp(const QByteArray &serviceText, const QByteArray &accountText)
{
    GError *raw = nullptr;
    std::unique_ptr<SecretService, ObjectDeleter> secrets(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    Error error(raw);
    if (!secrets)
        return failure(messageOf(error));

    GHashTable *attributes = secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                                     accountText.constData(), nullptr);
    // Every matching item, locked ones included, and nothing unlocked: a prompt is asked
    // for only through requestAccess(), which does not wait for the answer.
    raw = nullptr;
    std::unique_ptr<GList, ItemListDeleter> items(secret_service_search_sync(
        secrets.get(), schema(), attributes, SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &raw));
    g_hash_table_unref(attributes);
    error.reset(raw);
    if (error)
        return failure(messageOf(error));
    if (!items) {
        // A new item goes to the default keyring: adding to one that is locked or missing
        // would prompt, so that is left to requestAccess() as well.
        raw = nullptr;
        std::unique_ptr<SecretCollection, ObjectDeleter> collection(secret_collection_for_alias_sync(
            secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
        error.reset(raw);
        if (error)
            return failure(messageOf(error));
        if (!collection)
            return locked(QStringLiteral("There is no default keyring yet."));
        if (secret_collection_get_locked(collection.get()))
            return locked(QStringLiteral("The default keyring is locked."));
        return {SecretStore::Lookup::Status::notFound, {}, {}};
    }

    for (GList *entry = items.get(); entry; entry = entry->next) {
        auto *item = static_cast<SecretItem *>(entry->data);
        if (secret_item_get_locked(item))
            continue;
        Value value(secret_item_get_secret(item));
        if (!value) {
            raw = nullptr;
            if (!secret_item_load_secret_sync(item, nullptr, &raw)) {
                error.reset(raw);
                return failure(messageOf(error));
            }
            value.reset(secret_item_get_secret(item));
        }
        if (value) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value.get(), &length);
            return {SecretStore::Lookup::Status::found, QByteArray(bytes, qsizetype(length)), {}};
        }
    }
    return locked(QStringLiteral("The keyring that holds the item is locked."));
}
} // namespace

LibsecretStore::LibsecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

SecretStore::Lookup LibsecretStore::find(const QString &service, const QString &account)
{
    return bounded<Lookup>(
        m_timeout, [serviceText = service.toUtf8(), accountText = account.toUtf8()] { return lookUp(serviceText, accountText); },
        [this] { return failure(timeoutMessage(m_timeout)); });
}

void LibsecretStore::findLater(const QString &service, const QString &account, QObject *context, Found found)
{
    // Answered once, by the lookup or by the time-out, whichever comes first; the other is dropped.
    struct Waiting {
        Found found;
        QPointer<QObject> context;
    };
    const auto waiting = std::make_shared<Waiting>(Waiting{std::move(found), context});
    auto answer = [waiting](const Lookup &lookup) {
        if (waiting->context && waiting->found)
            std::exchange(waiting->found, {})(lookup);
    };
    QTimer::singleShot(m_timeout, context, [answer, message = timeoutMessage(m_timeout)] { answer(failure(message)); });
    // The application's object outlives the thread's posting unless the process is ending, when
    // nothing is waiting any more.
    QPointer<QCoreApplication> application(QCoreApplication::instance());
    std::thread([application, answer, serviceText = service.toUtf8(), accountText = account.toUtf8()] {
        Lookup lookup = lookUp(serviceText, accountText);
        if (application)
            QMetaObject::invokeMethod(application, [answer, lookup = std::move(lookup)] { answer(lookup); }, Qt::QueuedConnection);
    }).detach();
}

std::optional<QString> LibsecretStore::add(const QString &service, const QString &account, const QString &label,
                                           const QByteArray &secret)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray labelText = label.toUtf8();
    return bounded<std::optional<QString>>(
        m_timeout,
        [serviceText, accountText, labelText, secret]() -> std::optional<QString> {
            Value value(secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));
            GError *raw = nullptr;
            const gboolean stored = secret_password_store_binary_sync(
                schema(), SECRET_COLLECTION_DEFAULT, labelText.constData(), value.get(), nullptr, &raw, "service",
                serviceText.constData(), "account", accountText.constData(), nullptr);
            const Error error(raw);
            if (!stored)
                return messageOf(error);
            return std::nullopt;
        },
        [this] { return std::optional<QString>(timeoutMessage(m_timeout)); });
}

std::unique_ptr<SecretStore::AccessRequest> LibsecretStore::requestAccess(const QString &service, const QString &account,
                                                                          AccessAnswered answered)
{
    // What to unlock: the locked items, else the default keyring, made first when missing.
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    Q_UNUSED(registered);
    const QMap<QString, QString> attributes{{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
    const QDBusMessage search = callService(QStringLiteral("SearchItems"), QVariantList{QVariant::fromValue(attributes)});
    if (!replied(search, 2))
        return nullptr;
    const auto lockedItems = qdbus_cast<QList<QDBusObjectPath>>(search.arguments().at(1));
    const auto unlockedItems = qdbus_cast<QList<QDBusObjectPath>>(search.arguments().at(0));
    if (lockedItems.isEmpty() && !unlockedItems.isEmpty())
        return std::make_unique<GrantedAccess>(std::move(answered));

    QString prompt;
    if (!lockedItems.isEmpty()) {
        const QDBusMessage unlock = callService(QStringLiteral("Unlock"), QVariantList{QVariant::fromValue(lockedItems)});
        if (!replied(unlock, 2))
            return nullptr;
        prompt = qdbus_cast<QDBusObjectPath>(unlock.arguments().at(1)).path();
    } else {
        const QDBusMessage alias = callService(QStringLiteral("ReadAlias"), QVariantList{QStringLiteral("default")});
        if (!replied(alias, 1))
            return nullptr;
        const QDBusObjectPath collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0));
        if (collection.path() == noObject) {
            const QVariantMap properties{{QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Default keyring")}};
            const QDBusMessage create = callService(QStringLiteral("CreateCollection"), QVariantList{properties, QStringLiteral("default")});
            if (!replied(create, 2))
                return nullptr;
            prompt = qdbus_cast<QDBusObjectPath>(create.arguments().at(1)).path();
        } else {
            const QDBusMessage unlock = callService(QStringLiteral("Unlock"), QVariantList{QVariant::fromValue(QList<QDBusObjectPath>{collection})});
            if (!replied(unlock, 2))
                return nullptr;
            prompt = qdbus_cast<QDBusObjectPath>(unlock.arguments().at(1)).path();
        }
    }
    if (prompt.isEmpty() || prompt == noObject)
        return std::make_unique<GrantedAccess>(std::move(answered));
    auto request = std::make_unique<ServicePrompt>(prompt, std::move(answered));
    if (!request->show())
        return nullptr;
    return request;
}

void LibsecretStore::watchKeyrings(QObject *context, std::function<void()> changed)
{
    auto *watch = new KeyringWatch(context, std::move(changed));
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char *signal : {"CollectionChanged", "CollectionCreated", "CollectionDeleted"})
        bus.connect(secretsName, secretsPath, serviceInterface, QLatin1String(signal), watch, SLOT(collectionSignal(QDBusMessage)));
}

#include "LibsecretStore.moc"
