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
 * find() searches for every matching item, locked or not, and asks the service to unlock a
 * locked one (the service may prompt). notFound means that no item exists at all; an item
 * that stays locked (the prompt dismissed) is an error, never "not found", because storing
 * replaces a matching item and would destroy the secret it holds.
 *
 * Every call answers within the time-out: the call runs on a thread of its own, and a caller
 * that waited long enough gets an error while the call ends on its own. So neither a service
 * that hangs nor an unlock prompt nobody answers holds start-up; such a prompt stays up, and
 * unlocking there serves the next start.
 */
class LibsecretStore final : public SecretStore
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit LibsecretStore(std::chrono::milliseconds timeout = defaultTimeout);

    [[nodiscard]] Lookup find(const QString &service, const QString &account) override;
    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override;

private:
    std::chrono::milliseconds m_timeout;
};
