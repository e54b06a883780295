// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardKeyring.h"

#include "ClipboardCryptoService.h"

#include <QPointer>

ClipboardKeyring::ClipboardKeyring(SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

ClipboardKeyring::~ClipboardKeyring()
{
    // Stops listening to a prompt still up before the store goes.
    m_request.reset();
}

void ClipboardKeyring::watch()
{
    // Watched from the first attempt on, not before: nothing touches the keyring until the key
    // is wanted.
    if (!m_watching) {
        m_watching = true;
        m_store.watchKeyrings(this, [this] { Q_EMIT keyMayBeReadable(); });
    }
}

void ClipboardKeyring::readEncryptor(bool mayAsk, std::function<void(Attempt)> read)
{
    watch();
    m_store.findLater(ClipboardCryptoService::keyService, ClipboardCryptoService::keyAccount, this,
                      [this, mayAsk, read = std::move(read)](const SecretStore::Lookup &lookup) { read(attemptFrom(lookup, mayAsk)); });
}

ClipboardKeyring::Attempt ClipboardKeyring::attemptFrom(const SecretStore::Lookup &found, bool mayAsk)
{
    ClipboardCryptoService::KeyLookup lookup = ClipboardCryptoService::obtainKey(m_store, found);
    // A prompt still up when the key came some other way stays: the keyring cannot take it down
    // safely (see SecretServiceStore), and it is still listened to, so no second one is asked for.
    if (lookup.status == ClipboardCryptoService::KeyLookup::Status::ready)
        return {std::make_shared<ClipboardCryptoService>(lookup.key), false, {}};
    const bool locked = lookup.status == ClipboardCryptoService::KeyLookup::Status::locked;
    if (locked && mayAsk && !m_request) {
        QPointer<ClipboardKeyring> self(this);
        m_request = m_store.requestAccess(ClipboardCryptoService::keyService, ClipboardCryptoService::keyAccount,
                                          [self](bool granted) {
                                              if (self)
                                                  self->answered(granted);
                                          });
    }
    return {nullptr, locked, lookup.message};
}

void ClipboardKeyring::answered(bool granted)
{
    // Called from within the request: it goes once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, granted] {
            m_request.reset();
            if (granted)
                Q_EMIT keyMayBeReadable();
        },
        Qt::QueuedConnection);
}

#include "moc_ClipboardKeyring.cpp"
