// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

/*!
 * \brief SHA-256, HMAC-SHA-256 and HKDF-SHA-256 over libgcrypt, and random bytes from the kernel.
 *
 * libgcrypt, not OpenSSL's libcrypto: libsystemd maps it into the process anyway.
 * Every function throws CryptoError when libgcrypt fails, which it does only when it is broken
 * or out of memory. Safe to call from any thread.
 */
namespace Digests
{
inline constexpr qsizetype sha256Length = 32;

[[nodiscard]] QByteArray sha256(const QByteArray &data);
[[nodiscard]] QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
/*!
 * \brief HKDF (RFC 5869) with SHA-256: \a length bytes from input keying material \a ikm, an
 * optional \a salt (empty: a string of zeros, as the RFC says) and the context \a info.
 */
[[nodiscard]] QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info,
                                    qsizetype length);
//! \a count bytes from the system's secure random source.
[[nodiscard]] QByteArray randomBytes(qsizetype count);
} // namespace Digests

/*!
 * \brief HMAC-SHA-256 under one key, keyed once and used for many messages.
 *
 * The keyed state is made in the constructor and copied for each message, so a message pays
 * only for its own hashing. Not for concurrent use of one object.
 */
class HmacSha256
{
public:
    //! \throws CryptoError when libgcrypt cannot key the state.
    explicit HmacSha256(const QByteArray &key);
    ~HmacSha256();
    HmacSha256(const HmacSha256 &) = delete;
    HmacSha256 &operator=(const HmacSha256 &) = delete;

    //! The 32-byte code of \a data. \throws CryptoError when libgcrypt fails.
    [[nodiscard]] QByteArray code(const QByteArray &data) const;

    //! The code of a message that arrives in pieces.
    class Message
    {
    public:
        //! \throws CryptoError when libgcrypt fails.
        explicit Message(const HmacSha256 &key);
        ~Message();
        Message(const Message &) = delete;
        Message &operator=(const Message &) = delete;

        void update(const char *data, qsizetype size);
        //! The 32-byte code of everything given so far.
        [[nodiscard]] QByteArray finish();

    private:
        struct State;
        std::unique_ptr<State> d;
    };

private:
    struct State;
    std::unique_ptr<State> d;
};
