// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keychain/SecretStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ClipboardCryptoService;

/*!
 * \brief Gets the clipboard key from the keyring, again and again while the keyring is locked.
 *
 * A locked key is not a lost one: readEncryptor() reads the key when it can be read now and,
 * when its keyring is locked or missing and asking is allowed, asks the user once through the
 * keyring's prompt, without waiting for the answer. keyMayBeReadable() then says when to try
 * again: the user answered, or a keyring was unlocked, made or changed some other way. A prompt
 * still up when the key has come some other way, or when this object goes, is left for the user
 * to answer or cancel: dismissing it would make the keyring daemon quit. Main thread only.
 */
class ClipboardKeyring : public QObject
{
    Q_OBJECT

public:
    struct Attempt {
        //! The encryptor, or null without the key.
        std::shared_ptr<ClipboardCryptoService> encryptor;
        //! Without the key: whether the keyring is locked (or missing) rather than failing.
        bool locked = false;
        //! Without the key: why, for the user.
        QString message;
    };

    //! Over \a store, which outlives this object.
    explicit ClipboardKeyring(SecretStore &store, QObject *parent = nullptr);
    ~ClipboardKeyring() override;

    /*!
     * \brief The encryptor under the stored key, created when no item exists at all. Without the
     * key and with \a mayAsk, a locked or missing keyring is asked for once, unless a prompt is
     * up already. Waits neither for the keyring nor for the user: \a read runs on the main
     * thread once the keyring has answered (or its time-out has run out), never from within this
     * call, and not at all once this object is gone.
     */
    void readEncryptor(bool mayAsk, std::function<void(Attempt)> read);
    //! Whether a prompt of this object's is waiting for the user.
    [[nodiscard]] bool isAsking() const { return m_request != nullptr; }

Q_SIGNALS:
    //! The user answered the prompt with an unlock, or a keyring changed: worth trying again.
    void keyMayBeReadable();

private:
    void watch();
    //! The attempt the store's \a lookup of the key gives, asking for access as readEncryptor() says.
    [[nodiscard]] Attempt attemptFrom(const SecretStore::Lookup &lookup, bool mayAsk);
    void answered(bool granted);

    SecretStore &m_store;
    bool m_watching = false;
    std::unique_ptr<SecretStore::AccessRequest> m_request;
};
