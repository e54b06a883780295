// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SecretStore.h"

#include <QPointer>

#include <vector>

/*!
 * \brief Another store, whose findLater() waits until release().
 *
 * An answer from the keyring is taken on the main thread, with a key agreed for its session:
 * several milliseconds that a start spends on its first frame instead. Lookups asked for before
 * release() start then, in the order they were asked; those whose context is gone by then do
 * not start. Everything else goes to the other store at once.
 */
class HeldSecretStore final : public SecretStore
{
public:
    explicit HeldSecretStore(SecretStore &store);

    [[nodiscard]] Lookup find(const QString &service, const QString &account) override;
    void findLater(const QString &service, const QString &account, QObject *context, Found found) override;
    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override;
    [[nodiscard]] std::unique_ptr<AccessRequest> requestAccess(const QString &service, const QString &account,
                                                               AccessAnswered answered) override;
    void watchKeyrings(QObject *context, std::function<void()> changed) override;

    //! Starts the lookups held so far; later ones start as they are asked for.
    void release();

private:
    struct HeldLookup {
        QString service;
        QString account;
        QPointer<QObject> context;
        Found found;
    };

    SecretStore &m_store;
    bool m_holding = true;
    std::vector<HeldLookup> m_held;
};
