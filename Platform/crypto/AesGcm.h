// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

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
} // namespace AesGcm
