// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibsecretStore.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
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
 * Cancels its GCancellable when the time-out passes before it is destroyed. libsecret's
 * synchronous calls turn a loop of their own, so a timer on the caller's loop would never
 * fire while one waits: a thread keeps the time instead.
 */
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : m_cancellable(g_cancellable_new())
    {
        m_thread = std::thread([this, timeout] {
            std::unique_lock lock(m_mutex);
            if (!m_finished.wait_for(lock, timeout, [this] { return m_done; })) {
                m_expired = true;
                g_cancellable_cancel(m_cancellable.get());
            }
        });
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_one();
        m_thread.join();
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    [[nodiscard]] GCancellable *cancellable() const { return m_cancellable.get(); }
    [[nodiscard]] bool expired()
    {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    std::unique_ptr<GCancellable, ObjectDeleter> m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_expired = false;
    std::thread m_thread;
};

QString timeoutMessage(std::chrono::milliseconds timeout)
{
    return QStringLiteral("The Secret Service did not answer within %1 seconds.")
        .arg(QString::number(double(timeout.count()) / 1000.0));
}

//! The error's own text; "Keychain error <code>" when it has none.
QString messageOf(const Error &error, Deadline &deadline, std::chrono::milliseconds timeout)
{
    if (deadline.expired())
        return timeoutMessage(timeout);
    if (!error)
        return QStringLiteral("Keychain error 0");
    if (error->message && *error->message)
        return QString::fromUtf8(error->message);
    return QStringLiteral("Keychain error %1").arg(error->code);
}

SecretStore::Lookup failure(const QString &message)
{
    return {SecretStore::Lookup::Status::error, {}, message};
}
} // namespace

LibsecretStore::LibsecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

SecretStore::Lookup LibsecretStore::find(const QString &service, const QString &account)
{
    Deadline deadline(m_timeout);
    GError *raw = nullptr;
    std::unique_ptr<SecretService, ObjectDeleter> secrets(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &raw));
    Error error(raw);
    if (!secrets)
        return failure(messageOf(error, deadline, m_timeout));

    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GHashTable *attributes = secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                                     accountText.constData(), nullptr);
    // Every matching item, locked ones included; a locked one is unlocked if the service can
    // (it may prompt). An unlock that fails or is dismissed leaves the item locked, not missing.
    raw = nullptr;
    std::unique_ptr<GList, ItemListDeleter> items(secret_service_search_sync(
        secrets.get(), schema(), attributes,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &raw));
    g_hash_table_unref(attributes);
    error.reset(raw);
    if (error)
        return failure(messageOf(error, deadline, m_timeout));
    if (!items)
        return {Lookup::Status::notFound, {}, {}};

    for (GList *entry = items.get(); entry; entry = entry->next) {
        auto *item = static_cast<SecretItem *>(entry->data);
        if (secret_item_get_locked(item))
            continue;
        Value value(secret_item_get_secret(item));
        if (!value) {
            raw = nullptr;
            if (!secret_item_load_secret_sync(item, deadline.cancellable(), &raw)) {
                error.reset(raw);
                return failure(messageOf(error, deadline, m_timeout));
            }
            value.reset(secret_item_get_secret(item));
        }
        if (value) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value.get(), &length);
            return {Lookup::Status::found, QByteArray(bytes, qsizetype(length)), {}};
        }
    }
    if (deadline.expired())
        return failure(timeoutMessage(m_timeout));
    return failure(QStringLiteral("The keyring that holds the item is locked."));
}

std::optional<QString> LibsecretStore::add(const QString &service, const QString &account, const QString &label,
                                           const QByteArray &secret)
{
    Deadline deadline(m_timeout);
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray labelText = label.toUtf8();
    Value value(secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));
    GError *raw = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, labelText.constData(), value.get(), deadline.cancellable(), &raw,
        "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    const Error error(raw);
    if (!stored)
        return messageOf(error, deadline, m_timeout);
    return std::nullopt;
}
