// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

/*!
 * \brief One secret per service and account in the user's keyring, found or added.
 *
 * The other desktop's keychain answers with a status; here the answer says what happened:
 * the secret, no item at all, a locked keyring, or an error with a text for the user. find()
 * and add() are synchronous, bounded in time and never prompt; findLater() is find() answered
 * later, so that nobody waits for the store; only requestAccess() asks the user, and its answer
 * comes later. Main thread only.
 */
class SecretStore
{
public:
    struct Lookup {
        enum class Status {
            //! An item exists and its secret was read: secret holds it, as stored.
            found,
            //! No item exists at all, locked or not, and one may be added now.
            notFound,
            /*!
             * An item exists but the keyring that holds it is locked, or none exists and the
             * keyring a new one would go to is locked or missing: requestAccess() asks the user.
             * message says which.
             */
            locked,
            //! The store could not answer: message says why.
            error,
        };
        Status status = Status::notFound;
        QByteArray secret;
        QString message;
    };

    virtual ~SecretStore() = default;

    [[nodiscard]] virtual Lookup find(const QString &service, const QString &account) = 0;
    using Found = std::function<void(const Lookup &)>;
    /*!
     * \brief find() without waiting for it: \a found runs later on the main thread with the
     * answer, never from within this call, and not at all once \a context is gone.
     *
     * This default answers on the next turn of the loop; a store whose find() waits for another
     * process looks up meanwhile.
     */
    virtual void findLater(const QString &service, const QString &account, QObject *context, Found found)
    {
        QMetaObject::invokeMethod(
            context, [this, service, account, found = std::move(found)] { found(find(service, account)); }, Qt::QueuedConnection);
    }
    /*!
     * \brief Stores \a secret for \a service and \a account, labelled \a label where the
     * keyring shows items by label; kept on this device only.
     * \return the error's text, or nothing when it was stored.
     */
    [[nodiscard]] virtual std::optional<QString> add(const QString &service, const QString &account,
                                                     const QString &label, const QByteArray &secret) = 0;

    /*!
     * An access request under way; destroying it stops the answer, and leaves a prompt still up
     * for the user to answer or cancel.
     */
    class AccessRequest
    {
    public:
        virtual ~AccessRequest() = default;
    };
    //! Whether the user granted the access (unlocked, or made the keyring), or refused it.
    using AccessAnswered = std::function<void(bool granted)>;
    /*!
     * \brief Asks the user, through the keyring's own prompt, to unlock the keyring that holds
     * the item of \a service and \a account, or the default keyring when there is no item,
     * making that keyring first when there is none.
     *
     * Returns at once; \a answered runs later on the main thread, never from within this call,
     * and not at all once the request is destroyed. An access already granted is answered true
     * without a prompt. Null when the keyring cannot be asked; \a answered is then not called.
     */
    [[nodiscard]] virtual std::unique_ptr<AccessRequest> requestAccess(const QString &service, const QString &account,
                                                                       AccessAnswered answered) = 0;
    /*!
     * \brief Calls \a changed on the main thread whenever a keyring is made, changed, locked
     * or unlocked, for as long as \a context lives.
     */
    virtual void watchKeyrings(QObject *context, std::function<void()> changed) = 0;
};
