// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keychain/SecretStore.h"

#include <QHash>
#include <QPair>

#include <optional>

/*!
 * \brief A keyring in memory, with scripted answers.
 *
 * Items are kept by service and account; add() replaces an item, as the Secret Service does.
 * A set findError answers every find with that error (the item, if any, stays as it is); a set
 * addError refuses every add and stores nothing. Every call is counted.
 */
class MemorySecretStore final : public SecretStore
{
public:
    [[nodiscard]] Lookup find(const QString &service, const QString &account) override
    {
        ++findCalls;
        if (findError)
            return {Lookup::Status::error, {}, *findError};
        const auto item = items.constFind({service, account});
        if (item == items.cend())
            return {Lookup::Status::notFound, {}, {}};
        return {Lookup::Status::found, *item, {}};
    }

    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override
    {
        ++addCalls;
        if (addError)
            return addError;
        items.insert({service, account}, secret);
        labels.insert({service, account}, label);
        return std::nullopt;
    }

    QHash<QPair<QString, QString>, QByteArray> items;
    QHash<QPair<QString, QString>, QString> labels;
    std::optional<QString> findError;
    std::optional<QString> addError;
    int findCalls = 0;
    int addCalls = 0;
};
