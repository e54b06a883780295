// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

/*!
 * \brief AES-GCM sealed boxes in the combined form: nonce (12 bytes), ciphertext, tag (16 bytes).
 *
 * The key's length picks the cipher: 16, 24 or 32 bytes for AES-128, -192 or -256. No additional
 * authenticated data. A box is always overhead (28) bytes longer than its plaintext. Stateless
 * and safe to call from any thread.
 */
namespace AesGcm
{
inline constexpr qsizetype nonceLength = 12;
inline constexpr qsizetype tagLength = 16;
inline constexpr qsizetype overhead = nonceLength + tagLength;

/*!
 * \brief Seals \a plaintext under \a key with a fresh random nonce.
 * \throws CryptoError for a key that is not 16, 24 or 32 bytes long, or a failed random source.
 */
[[nodiscard]] QByteArray seal(const QByteArray &key, const QByteArray &plaintext);
/*!
 * \brief Seals with the given 12-byte \a nonce; for known-answer tests. Never reuse a nonce
 * under one key: seal() is the one to use.
 * \throws CryptoError as seal(), and for a nonce of another length.
 */
[[nodiscard]] QByteArray sealWithNonce(const QByteArray &key, const QByteArray &plaintext, const QByteArray &nonce);
/*!
 * \brief The plaintext of \a box, or nothing when it cannot be opened: shorter than 28 bytes,
 * tag mismatch (any changed bit, another key), or a key AES does not take.
 */
[[nodiscard]] std::optional<QByteArray> open(const QByteArray &key, const QByteArray &box);

/*!
 * \brief Seals a plaintext that arrives in pieces, straight into its box: no copy of the whole
 * plaintext is ever made. The plaintext's length is given first, so the box is sized once.
 */
class Sealer
{
public:
    //! \throws CryptoError as seal().
    Sealer(const QByteArray &key, qsizetype plaintextLength);
    //! With the given nonce; for known-answer tests. \throws CryptoError as sealWithNonce().
    Sealer(const QByteArray &key, qsizetype plaintextLength, const QByteArray &nonce);
    ~Sealer();
    Sealer(const Sealer &) = delete;
    Sealer &operator=(const Sealer &) = delete;

    //! Encrypts the next \a size bytes of plaintext. \throws CryptoError past the announced length.
    void update(const char *data, qsizetype size);
    //! The box. \throws CryptoError when fewer bytes came than announced.
    [[nodiscard]] QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
} // namespace AesGcm
