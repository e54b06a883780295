// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keychain/SecretStore.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <optional>
#include <vector>

/*!
 * \brief A keyring in memory, with scripted answers.
 *
 * Items are kept by service and account; add() replaces an item, as the Secret Service does.
 * A set findError answers every find with that error (the item, if any, stays as it is); a set
 * addError refuses every add and stores nothing. While locked, find answers "locked" and add
 * refuses; requestAccess() then leaves a prompt for the test to answer (answerPrompt()), and
 * unlocking through setLocked() tells the watchers, as the Secret Service's signals do. Every
 * call is counted.
 */
class MemorySecretStore final : public SecretStore
{
public:
    [[nodiscard]] Lookup find(const QString &service, const QString &account) override
    {
        ++findCalls;
        if (findError)
            return {Lookup::Status::error, {}, *findError};
        if (locked)
            return {Lookup::Status::locked, {}, QStringLiteral("The keyring that holds the item is locked.")};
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
        if (locked)
            return QStringLiteral("The keyring is locked.");
        items.insert({service, account}, secret);
        labels.insert({service, account}, label);
        return std::nullopt;
    }

    class Prompt final : public AccessRequest
    {
    public:
        Prompt(MemorySecretStore &store, AccessAnswered answered)
            : m_store(store)
            , m_answered(std::move(answered))
        {
            m_store.prompt = this;
        }
        ~Prompt() override
        {
            if (m_store.prompt == this) {
                m_store.prompt = nullptr;
                ++m_store.dismissedPrompts;
            }
        }
        void answer(bool granted)
        {
            m_store.prompt = nullptr;
            m_answered(granted);
        }

    private:
        MemorySecretStore &m_store;
        AccessAnswered m_answered;
    };

    [[nodiscard]] std::unique_ptr<AccessRequest> requestAccess(const QString &, const QString &, AccessAnswered answered) override
    {
        ++accessRequests;
        return std::make_unique<Prompt>(*this, std::move(answered));
    }

    void watchKeyrings(QObject *context, std::function<void()> changed) override
    {
        watchers.push_back({context, std::move(changed)});
    }

    //! Locks or unlocks the keyring; an unlock is told to the watchers still alive.
    void setLocked(bool value)
    {
        locked = value;
        for (const auto &[context, changed] : watchers) {
            if (context)
                changed();
        }
    }

    //! Answers the prompt up, which the test must know is there: unlocks when \a granted.
    void answerPrompt(bool granted)
    {
        if (granted)
            locked = false;
        prompt->answer(granted);
    }

    QHash<QPair<QString, QString>, QByteArray> items;
    QHash<QPair<QString, QString>, QString> labels;
    std::optional<QString> findError;
    std::optional<QString> addError;
    bool locked = false;
    //! The prompt up, if any.
    Prompt *prompt = nullptr;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
    int findCalls = 0;
    int addCalls = 0;
    int accessRequests = 0;
    //! Requests dropped before their prompt was answered (the real keyring leaves it up).
    int dismissedPrompts = 0;
};
