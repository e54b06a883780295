// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibsecretStore.h"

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
 * synchronous calls turn a loop of their own. Nor can the call be cancelled: cancelled while
 * the unlock prompt comes up, libsecret waits for ever, and gnome-keyring 42 may quit, taking
 * every unlocked keyring with it. So an unanswered prompt stays up for the user, and an answer
 * given after the time-out counts at the next start.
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
} // namespace

LibsecretStore::LibsecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

SecretStore::Lookup LibsecretStore::find(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    return bounded<Lookup>(
        m_timeout,
        [serviceText, accountText]() -> Lookup {
            GError *raw = nullptr;
            std::unique_ptr<SecretService, ObjectDeleter> secrets(
                secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
            Error error(raw);
            if (!secrets)
                return failure(messageOf(error));

            GHashTable *attributes = secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                                             accountText.constData(), nullptr);
            // Every matching item, locked ones included; a locked one is unlocked if the service
            // can (it may prompt). An unlock that fails or is dismissed leaves the item locked,
            // not missing.
            raw = nullptr;
            std::unique_ptr<GList, ItemListDeleter> items(secret_service_search_sync(
                secrets.get(), schema(), attributes,
                SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw));
            g_hash_table_unref(attributes);
            error.reset(raw);
            if (error)
                return failure(messageOf(error));
            if (!items)
                return {Lookup::Status::notFound, {}, {}};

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
                    return {Lookup::Status::found, QByteArray(bytes, qsizetype(length)), {}};
                }
            }
            return failure(QStringLiteral("The keyring that holds the item is locked."));
        },
        [this] { return failure(timeoutMessage(m_timeout)); });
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
