// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Not part of the layer's interface: how secrets cross the bus between this process and the
// Secret Service, encrypted under a key the two ends agree on for one session.

#include <QByteArray>
#include <QString>

#include <optional>

/*!
 * \brief The cipher of one session with the Secret Service: Diffie-Hellman over the 1024-bit
 * MODP group of IKE's second Oakley group (generator 2), HKDF-SHA-256 of the shared value to an
 * AES-128 key, and AES-128-CBC with PKCS#7 padding under a fresh IV for each secret.
 *
 * The private exponent and the key are wiped when the cipher goes, and so is every plaintext
 * copy it makes on the way. \throws CryptoError (constructor, seal()) only when libgcrypt or the
 * random source fails. Not for concurrent use.
 */
class SessionCipher
{
public:
    //! The name OpenSession knows the algorithm by.
    static inline const QString algorithm = QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7");
    static constexpr qsizetype ivLength = 16;
    //! The group's prime, IKE's second Oakley group, in hexadecimal.
    static constexpr char primeHex[] = "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
                                       "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
                                       "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
    //! The prime's length in bytes, which the shared value is padded to.
    static constexpr qsizetype primeLength = 128;

    //! A fresh random private exponent.
    SessionCipher();
    //! \a exponent (big-endian, below the prime) as the private exponent: for a test that needs a given shared value.
    explicit SessionCipher(QByteArray exponent);
    ~SessionCipher();
    SessionCipher(const SessionCipher &) = delete;
    SessionCipher &operator=(const SessionCipher &) = delete;

    //! This end's public value, 2^x mod p, big-endian.
    [[nodiscard]] const QByteArray &publicKey() const { return m_publicKey; }
    //! Derives the key from the service's public value; false for a value outside the group.
    [[nodiscard]] bool agree(const QByteArray &servicePublicKey);

    struct Sealed {
        QByteArray iv;
        QByteArray value;
    };
    //! \a plaintext under the agreed key and a fresh IV.
    [[nodiscard]] Sealed seal(const QByteArray &plaintext) const;
    //! The plaintext, or nothing when \a value is no whole number of blocks or is padded wrongly.
    [[nodiscard]] std::optional<QByteArray> open(const QByteArray &iv, const QByteArray &value) const;

private:
    QByteArray m_exponent;
    QByteArray m_publicKey;
    QByteArray m_key;
};
