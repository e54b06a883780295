// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SecretStore.h"

#include <chrono>

/*!
 * \brief SecretStore over the Secret Service (gnome-keyring, KWallet) through libsecret.
 *
 * Items carry the schema "com.zelmor.Tavik.Secret" with the attributes "service" and
 * "account"; they go to the default collection ("login"), which is unlocked at login and never
 * synchronised: the counterpart of "readable after the first unlock, this device only".
 *
 * find() searches for every matching item, locked or not, and unlocks nothing. notFound means
 * that no item exists at all and the default keyring is there and unlocked; a locked item, or
 * no item with the default keyring locked or missing, is "locked", never "not found", because
 * storing replaces a matching item and would destroy the secret it holds.
 *
 * find() and add() never prompt and answer within the time-out: each runs on a thread of its
 * own, and a caller that waited long enough gets an error while the call ends on its own, so a
 * service that hangs never holds start-up. requestAccess() asks for the unlock (or the new
 * keyring) over the session bus itself and takes the answer as a signal: libsecret's own
 * prompting can be neither bounded nor safely cancelled.
 */
class LibsecretStore final : public SecretStore
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit LibsecretStore(std::chrono::milliseconds timeout = defaultTimeout);

    [[nodiscard]] Lookup find(const QString &service, const QString &account) override;
    //! The same lookup on a thread of its own, answered through the main loop; the time-out answers an error.
    void findLater(const QString &service, const QString &account, QObject *context, Found found) override;
    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override;
    [[nodiscard]] std::unique_ptr<AccessRequest> requestAccess(const QString &service, const QString &account,
                                                               AccessAnswered answered) override;
    //! Follows the Secret Service's CollectionCreated, CollectionChanged and CollectionDeleted.
    void watchKeyrings(QObject *context, std::function<void()> changed) override;

private:
    std::chrono::milliseconds m_timeout;
};
