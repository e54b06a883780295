// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Not part of the layer's interface: the Secret Service's names, and the conversations find()
// and add() hold with it, one call after another, so that the same steps run either waited for
// or answered through the main loop.

#include "keychain/SecretStore.h"
#include "keychain/SessionCipher_p.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace SecretService
{
inline const QString name = QStringLiteral("org.freedesktop.secrets");
inline const QString path = QStringLiteral("/org/freedesktop/secrets");
inline const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
inline const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
inline const QString noObject = QStringLiteral("/");

//! Makes the types the calls send known to QtDBus; once, on the main thread, before any call.
void registerTypes();

//! The attributes an item is found by.
[[nodiscard]] QMap<QString, QString> attributes(const QString &service, const QString &account);
//! A call of the Service interface with \a arguments.
[[nodiscard]] QDBusMessage serviceCall(const QString &method, const QVariantList &arguments);

/*!
 * \brief A conversation with the Secret Service: each reply gives the next call, until the
 * answer is known. A session opened on the way is closed when the answer is known or, at the
 * latest, when the conversation goes.
 */
class Conversation
{
public:
    explicit Conversation(QDBusConnection bus);
    virtual ~Conversation();
    Conversation(const Conversation &) = delete;
    Conversation &operator=(const Conversation &) = delete;

    [[nodiscard]] const QDBusConnection &bus() const { return m_bus; }
    //! The first call. \throws CryptoError when the session's cipher cannot be made.
    [[nodiscard]] virtual QDBusMessage start() = 0;
    /*!
     * The call after \a reply, the answer to the last call; nothing once the answer is known.
     * \throws CryptoError when the session's cipher fails.
     */
    [[nodiscard]] virtual std::optional<QDBusMessage> next(const QDBusMessage &reply) = 0;
    //! Ends the conversation with the error \a errorName (empty for this end's own) and its text.
    virtual void fail(const QString &errorName, const QString &message) = 0;

protected:
    //! OpenSession with a fresh cipher's public value.
    [[nodiscard]] QDBusMessage openSession();
    //! Takes OpenSession's \a reply; false, the conversation failed, when it cannot be used.
    [[nodiscard]] bool takeSession(const QDBusMessage &reply);
    [[nodiscard]] const QDBusObjectPath &session() const { return m_session; }
    [[nodiscard]] const SessionCipher &cipher() const { return *m_cipher; }
    void closeSession();
    //! Fails for a reply this end cannot read.
    void failUnreadable();

private:
    QDBusConnection m_bus;
    std::unique_ptr<SessionCipher> m_cipher;
    QDBusObjectPath m_session;
};

/*!
 * \brief find(): the items of a service and account, their secret read from the first one
 * unlocked; with none at all, whether the default keyring would take one without a prompt.
 */
class LookupConversation final : public Conversation
{
public:
    LookupConversation(QDBusConnection bus, const QString &service, const QString &account);

    [[nodiscard]] QDBusMessage start() override;
    [[nodiscard]] std::optional<QDBusMessage> next(const QDBusMessage &reply) override;
    void fail(const QString &errorName, const QString &message) override;
    [[nodiscard]] const SecretStore::Lookup &answer() const { return m_answer; }

private:
    enum class Step { search, alias, locked, session, secrets };
    [[nodiscard]] std::optional<QDBusMessage> searched(const QDBusMessage &reply);
    [[nodiscard]] std::optional<QDBusMessage> aliasRead(const QDBusMessage &reply);
    [[nodiscard]] std::optional<QDBusMessage> lockRead(const QDBusMessage &reply);
    void secretsRead(const QDBusMessage &reply);

    Step m_step = Step::search;
    QMap<QString, QString> m_attributes;
    QList<QDBusObjectPath> m_unlocked;
    SecretStore::Lookup m_answer;
};

//! add(): the item made in the default keyring, or one of the same service and account replaced.
class AddConversation final : public Conversation
{
public:
    AddConversation(QDBusConnection bus, const QString &service, const QString &account, const QString &label,
                    const QByteArray &secret);

    [[nodiscard]] QDBusMessage start() override;
    [[nodiscard]] std::optional<QDBusMessage> next(const QDBusMessage &reply) override;
    void fail(const QString &errorName, const QString &message) override;
    [[nodiscard]] const std::optional<QString> &answer() const { return m_answer; }

private:
    enum class Step { session, create };

    Step m_step = Step::session;
    QMap<QString, QString> m_attributes;
    QString m_label;
    QByteArray m_secret;
    std::optional<QString> m_answer;
};

//! Holds \a conversation to its answer, each call waited for, within \a timeout in all.
void converse(Conversation &conversation, std::chrono::milliseconds timeout);
/*!
 * Holds \a conversation through the main loop within \a timeout in all, and gives \a answered
 * its answer later, never from within this call, and not at all once \a context is gone.
 */
void converseLater(std::unique_ptr<LookupConversation> conversation, std::chrono::milliseconds timeout, QObject *context,
                   SecretStore::Found answered);
[[nodiscard]] QString timeoutMessage(std::chrono::milliseconds timeout);
} // namespace SecretService
