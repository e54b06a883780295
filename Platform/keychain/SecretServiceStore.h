// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SecretStore.h"

#include <QDBusConnection>

#include <chrono>

/*!
 * \brief SecretStore over the Secret Service (gnome-keyring, KWallet), asked over D-Bus.
 *
 * Items carry the attributes "service" and "account", and "xdg:schema" =
 * "com.zelmor.Tavik.Secret" for other programs; they go to the default collection ("login"),
 * which is unlocked at login and never synchronised: the counterpart of "readable after the
 * first unlock, this device only". Secrets cross the bus encrypted, under a key agreed for each
 * call's session, which is closed once the call is done.
 *
 * find() searches for every item of the service and account, whatever else it carries, locked
 * or not, and unlocks nothing. notFound means that no item exists at all and the default keyring
 * is there and unlocked; a locked item, or no item with the default keyring locked or missing,
 * is "locked", never "not found", because storing replaces a matching item and would destroy
 * the secret it holds.
 *
 * find() and add() never prompt and answer within the time-out, every call waiting only for
 * what is left of it, so a service that hangs never holds start-up; findLater() chains the same
 * calls through the main loop. requestAccess() asks for the unlock (or the new keyring) and takes
 * the answer as a signal.
 */
class SecretServiceStore final : public SecretStore
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    //! The Secret Service on \a bus, the session bus unless a test gives another.
    explicit SecretServiceStore(std::chrono::milliseconds timeout = defaultTimeout,
                                QDBusConnection bus = QDBusConnection::sessionBus());

    [[nodiscard]] Lookup find(const QString &service, const QString &account) override;
    //! The same calls, each answered through the main loop; the time-out answers an error.
    void findLater(const QString &service, const QString &account, QObject *context, Found found) override;
    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override;
    [[nodiscard]] std::unique_ptr<AccessRequest> requestAccess(const QString &service, const QString &account,
                                                               AccessAnswered answered) override;
    //! Follows the Secret Service's CollectionCreated, CollectionChanged and CollectionDeleted.
    void watchKeyrings(QObject *context, std::function<void()> changed) override;

private:
    std::chrono::milliseconds m_timeout;
    QDBusConnection m_bus;
};
