// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldSecretStore.h"

#include <utility>

// Passes a secret store's calls straight through to the store it wraps, except that deferred
// lookups queue in m_held until release() clears a flag that is never set again. The wrapped store
// is held by reference and must outlive this object.
HeldSecretStore::HeldSecretStore(SecretStore &store)
    : m_store(store)
{
}

SecretStore::Lookup HeldSecretStore::find(const QString &service, const QString &account)
{
    // Not held, so before release() this can answer ahead of a findLater() asked for earlier.
    return m_store.find(service, account);
}

void HeldSecretStore::findLater(const QString &service, const QString &account, QObject *context, Found found)
{
    if (!m_holding) {
        m_store.findLater(service, account, context, std::move(found));
        return;
    }
    // The QPointer becomes null when the context is destroyed, which release() checks.
    m_held.push_back({service, account, context, std::move(found)});
}

std::optional<QString> HeldSecretStore::add(const QString &service, const QString &account, const QString &label, const QByteArray &secret)
{
    return m_store.add(service, account, label, secret);
}

std::unique_ptr<SecretStore::AccessRequest> HeldSecretStore::requestAccess(const QString &service, const QString &account,
                                                                           AccessAnswered answered)
{
    return m_store.requestAccess(service, account, std::move(answered));
}

void HeldSecretStore::watchKeyrings(QObject *context, std::function<void()> changed)
{
    m_store.watchKeyrings(context, std::move(changed));
}

void HeldSecretStore::release()
{
    if (!m_holding)
        return;
    // Cleared before the loop: a findLater() made during it would otherwise join m_held, which no
    // later release() would empty.
    m_holding = false;
    // A lookup's answer may ask for another: that one starts at once, after these.
    for (HeldLookup &lookup : std::exchange(m_held, {})) {
        // With three held and the second's context destroyed, the first and third are forwarded
        // and the second's callback is dropped uncalled.
        if (lookup.context)
            m_store.findLater(lookup.service, lookup.account, lookup.context, std::move(lookup.found));
    }
}
