// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PayloadEncrypting.h"

#include "keychain/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class HmacSha256;

/*!
 * \brief Seals and opens clipboard payloads under the clipboard key kept in the user's keyring.
 *
 * The plaintext of a payload is a binary property list (BinaryPropertyList) of a dictionary:
 * "kind" (raw value) and "urls" (absolute URL strings) always, "plainText" and "data" when the
 * payload has them. Equal payloads encode to equal bytes.
 *
 * A sealed box is AES-GCM's combined form under the key: nonce (12 bytes, fresh for every
 * seal), ciphertext, tag (16 bytes), no additional data; always 28 bytes longer than the
 * plaintext.
 *
 * The fingerprint is HMAC-SHA-256 of the plaintext under a subkey derived from the key by
 * HKDF-SHA-256 (info "com.zelmor.Tavik.clipboard.fingerprint"), as 64 lowercase hexadecimal
 * digits. Keyed, so the stored fingerprint cannot confirm a guessed short secret (a PIN, a
 * one-time code) without the key; deterministic, so equal payloads still match.
 *
 * The key is read from the keyring once, in the constructor, and created there only when no
 * item exists at all (standing decision 9); ClipboardKeyring asks again while it is locked. A stored key of a length AES does not take is
 * accepted as it is: seal() then throws the cipher's error and open() reports the item corrupted.
 * Made on the main thread; seal(), open() and fingerprint() may run on any thread at once (each
 * works on a cipher or MAC state of its own, copied from the keyed one).
 */
class ClipboardCryptoService final : public PayloadEncrypting
{
public:
    static inline const QString keyService = QStringLiteral("com.zelmor.Tavik.clipboard");
    static inline const QString keyAccount = QStringLiteral("ozsxuef-jzb-y8");
    static inline const QString keyLabel = QStringLiteral("Tavikly clipboard key");
    static constexpr qsizetype generatedKeyLength = 32;

    //! The key from \a store, loaded or created. \throws TavikError (encryptionUnavailable).
    explicit ClipboardCryptoService(SecretStore &store);
    //! The key made of \a keyData as given; no keyring is touched.
    explicit ClipboardCryptoService(const QByteArray &keyData);
    ~ClipboardCryptoService() override;

    //! What asking the keyring for the key gave.
    struct KeyLookup {
        enum class Status {
            //! key holds the key, read or just created.
            ready,
            //! The keyring that holds the key, or would hold a new one, is locked or missing: the
            //! user can unlock or make it (SecretStore::requestAccess).
            locked,
            //! The keyring could not answer or store.
            failed,
        };
        Status status = Status::failed;
        QByteArray key;
        //! Why there is no key, for the user.
        QString message;
    };
    /*!
     * \brief The key held by \a store for the clipboard, or a new 32-byte random key stored
     * there when no item exists at all; nothing is stored over an item that exists, locked or
     * not. Never prompts.
     */
    [[nodiscard]] static KeyLookup obtainKey(SecretStore &store);
    //! obtainKey() from the answer of \a store to a lookup of the key, already made: \a found.
    [[nodiscard]] static KeyLookup obtainKey(SecretStore &store, const SecretStore::Lookup &found);
    /*!
     * \brief The key held by \a store for the clipboard, or a new 32-byte random key stored
     * there when the store has no item at all.
     * \throws TavikError (encryptionUnavailable) with the store's message when it cannot be
     * read or the new key cannot be stored; nothing is stored over an item that exists.
     */
    [[nodiscard]] static QByteArray loadOrCreateKey(SecretStore &store);

    //! The plaintext that seal() encrypts and fingerprint() authenticates.
    [[nodiscard]] static QByteArray encode(const ClipboardPayload &payload);
    //! The payload of a plaintext, or nothing when it does not decode.
    [[nodiscard]] static std::optional<ClipboardPayload> decode(const QByteArray &plaintext);

    //! \throws CryptoError for a key AES does not take; TavikError (encryptionUnavailable) if no combined form came out.
    [[nodiscard]] QByteArray seal(const ClipboardPayload &payload) const override;
    //! \throws TavikError (corruptedClipboardItem) for any box that cannot be opened and decoded.
    [[nodiscard]] ClipboardPayload open(const QByteArray &box) const override;
    [[nodiscard]] QString fingerprint(const ClipboardPayload &payload) const override;

private:
    QByteArray m_key;
    std::unique_ptr<HmacSha256> m_fingerprintCode;
};
