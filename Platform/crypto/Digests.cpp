// SPDX-License-Identifier: GPL-3.0-or-later
#include "Digests.h"

#include "CryptoError.h"
#include "Gcrypt_p.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>

namespace
{
// Computes SHA-256 hashes, HMAC codes and derived keys through libgcrypt, and draws random bytes
// from the kernel. An HmacSha256 holds a digest state that has taken in the key alone; each
// Message works on its own copy, fed by update() and read by finish(). The one-shot code and the
// key derivation are built on such messages, and because message data never reaches the keyed
// state, it can serve again.
struct DigestDeleter {
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, DigestDeleter>;

//! The code so far of \a digest, an HMAC-SHA-256 state.
QByteArray codeOf(gcry_md_hd_t digest)
{
    // Reading finalises the digest, so a message takes no more data afterwards. The pointer leads
    // into the handle's own memory, hence the copy below.
    const unsigned char *code = gcry_md_read(digest, GCRY_MD_SHA256);
    if (!code)
        Gcrypt::failed("HMAC-SHA-256", GPG_ERR_GENERAL);
    return QByteArray(reinterpret_cast<const char *>(code), Digests::sha256Length);
}
} // namespace

QByteArray Digests::sha256(const QByteArray &data)
{
    Gcrypt::ready();
    QByteArray result(sha256Length, Qt::Uninitialized);
    gcry_md_hash_buffer(GCRY_MD_SHA256, result.data(), data.constData(), size_t(data.size()));
    return result;
}

QByteArray Digests::hmacSha256(const QByteArray &key, const QByteArray &data)
{
    return HmacSha256(key).code(data);
}

QByteArray Digests::hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, qsizetype length)
{
    // RFC 5869 over HMAC-SHA-256. An empty salt keys the extraction as a string of zeros would:
    // HMAC pads a short key with zeros.
    if (length < 0 || length > 255 * sha256Length)
        throw CryptoError(QStringLiteral("HKDF: invalid output length (%1 bytes)").arg(length));
    // The extraction step: the salt is the HMAC key and the input keying material the message.
    const QByteArray pseudorandomKey = hmacSha256(salt, ikm);
    const HmacSha256 expand(pseudorandomKey);
    QByteArray result;
    result.reserve(length);
    QByteArray block;
    // Each block hashes the previous block (empty at first), info and the counter. A length of 42
    // takes 32 bytes from the first block and min(32, 10) = 10 from the second. The limit of 255
    // blocks keeps the one-byte counter from being reused.
    for (unsigned char counter = 1; result.size() < length; ++counter) {
        HmacSha256::Message message(expand);
        message.update(block.constData(), block.size());
        message.update(info.constData(), info.size());
        message.update(reinterpret_cast<const char *>(&counter), 1);
        block = message.finish();
        result.append(block.constData(), std::min(sha256Length, length - result.size()));
    }
    return result;
}

QByteArray Digests::randomBytes(qsizetype count)
{
    // The kernel's generator, which blocks only until it has been seeded once after boot.
    QByteArray result(count, Qt::Uninitialized);
    // getrandom() may deliver fewer bytes than asked for, so each round continues behind those
    // already there.
    for (qsizetype done = 0; done < count;) {
        const ssize_t read = getrandom(result.data() + done, size_t(count - done), 0);
        // A signal arrived before any byte was delivered; errno means something only when the
        // result is negative.
        if (read < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, as the loop would otherwise never advance.
        if (read <= 0)
            throw CryptoError(QStringLiteral("The system's secure random source failed."));
        done += read;
    }
    return result;
}

struct HmacSha256::State {
    Digest keyed;
};

HmacSha256::HmacSha256(const QByteArray &key)
    : d(std::make_unique<State>())
{
    Gcrypt::ready();
    gcry_md_hd_t digest = nullptr;
    if (const gcry_error_t error = gcry_md_open(&digest, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC))
        Gcrypt::failed("HMAC-SHA-256", error);
    // Owned before the key is set, so a throw below still closes the handle.
    d->keyed.reset(digest);
    if (const gcry_error_t error = gcry_md_setkey(digest, key.constData(), size_t(key.size())))
        Gcrypt::failed("HMAC-SHA-256", error);
}

HmacSha256::~HmacSha256() = default;

QByteArray HmacSha256::code(const QByteArray &data) const
{
    Message message(*this);
    message.update(data.constData(), data.size());
    return message.finish();
}

struct HmacSha256::Message::State {
    Digest digest;
};

HmacSha256::Message::Message(const HmacSha256 &key)
    : d(std::make_unique<State>())
{
    // A copy of the keyed state: the key's pads are not hashed again for every message.
    gcry_md_hd_t copy = nullptr;
    // The copy is independent of its source, so messages under one key do not disturb each other.
    if (const gcry_error_t error = gcry_md_copy(&copy, key.d->keyed.get()))
        Gcrypt::failed("HMAC-SHA-256", error);
    d->digest.reset(copy);
}

HmacSha256::Message::~Message() = default;

void HmacSha256::Message::update(const char *data, qsizetype size)
{
    if (size > 0)
        gcry_md_write(d->digest.get(), data, size_t(size));
}

QByteArray HmacSha256::Message::finish()
{
    return codeOf(d->digest.get());
}
