// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/*!
 * \brief One secret per service and account in the user's keyring, found or added.
 *
 * The other desktop's keychain answers with a status; here the answer says what happened:
 * the secret, no item at all, or an error with a text for the user. Calls are synchronous
 * and bounded in time. Main thread only.
 */
class SecretStore
{
public:
    struct Lookup {
        enum class Status {
            //! An item exists and its secret was read: secret holds it, as stored.
            found,
            //! No item exists at all, locked or not: a new one may be added.
            notFound,
            //! The store could not answer, or an item exists but stays locked: message says why.
            error,
        };
        Status status = Status::notFound;
        QByteArray secret;
        QString message;
    };

    virtual ~SecretStore() = default;

    [[nodiscard]] virtual Lookup find(const QString &service, const QString &account) = 0;
    /*!
     * \brief Stores \a secret for \a service and \a account, labelled \a label where the
     * keyring shows items by label; kept on this device only.
     * \return the error's text, or nothing when it was stored.
     */
    [[nodiscard]] virtual std::optional<QString> add(const QString &service, const QString &account,
                                                     const QString &label, const QByteArray &secret) = 0;
};
