// SPDX-License-Identifier: GPL-3.0-or-later
#include "AesGcm.h"

#include "CryptoError.h"
#include "Digests.h"
#include "Gcrypt_p.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace
{
// Builds and opens AES-GCM boxes with libgcrypt. Sealing in one call and in pieces share one path:
// the constructor sizes the box, puts the nonce at its front and starts the cipher, update()
// encrypts each piece directly behind the one before, and finish() adds the tag and hands the box
// out, so it comes last. Opening starts the same keyed cipher from the nonce in the box and gives
// out plaintext only once the tag matches. A bad key throws CryptoError when sealing but yields an
// empty optional when opening.
struct CipherDeleter {
    void operator()(gcry_cipher_hd_t cipher) const { gcry_cipher_close(cipher); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherDeleter>;

//! The cipher a key of \a length bytes selects, or none when AES does not take that length.
int algorithmFor(qsizetype length)
{
    // Zero is no cipher in libgcrypt, so callers can test the result as a truth value; a 20-byte
    // key ends there.
    switch (length) {
    case 16:
        return GCRY_CIPHER_AES128;
    case 24:
        return GCRY_CIPHER_AES192;
    case 32:
        return GCRY_CIPHER_AES256;
    default:
        return 0;
    }
}

[[noreturn]] void failed(const char *step)
{
    throw CryptoError(QStringLiteral("AES-GCM: %1 failed").arg(QLatin1String(step)));
}

//! A cipher keyed with \a key and started at \a nonce, or null when libgcrypt refuses either.
Cipher keyed(int algorithm, const QByteArray &key, const char *nonce)
{
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, algorithm, GCRY_CIPHER_MODE_GCM, 0) != 0)
        return nullptr;
    // Owned from here on, so the early return below closes the handle too.
    Cipher cipher(handle);
    // The key goes in before the nonce, since GCM's starting state depends on it.
    if (gcry_cipher_setkey(handle, key.constData(), size_t(key.size())) != 0
        || gcry_cipher_setiv(handle, nonce, size_t(AesGcm::nonceLength)) != 0)
        return nullptr;
    return cipher;
}
} // namespace

// written never exceeds length, and the next piece belongs at nonceLength + written. The box has
// its full size from the start, with the part not yet reached left uninitialised.
struct AesGcm::Sealer::State {
    Cipher cipher;
    QByteArray box;
    qsizetype length = 0;
    qsizetype written = 0;
};

namespace
{
//! Sizes the box and starts the cipher; without \a nonce a fresh random one is drawn straight into the box.
Cipher start(QByteArray &box, const QByteArray &key, qsizetype plaintextLength, const QByteArray *nonce)
{
    Gcrypt::ready();
    const int algorithm = algorithmFor(key.size());
    if (!algorithm)
        throw CryptoError(QStringLiteral("AES-GCM: invalid key length (%1 bytes)").arg(key.size()));
    if (nonce && nonce->size() != AesGcm::nonceLength)
        throw CryptoError(QStringLiteral("AES-GCM: invalid nonce length (%1 bytes)").arg(nonce->size()));
    // 100 bytes of plaintext need 12 + 100 + 16 = 128.
    box = QByteArray(AesGcm::nonceLength + plaintextLength + AesGcm::tagLength, Qt::Uninitialized);
    if (nonce)
        std::memcpy(box.data(), nonce->constData(), AesGcm::nonceLength);
    else
        std::memcpy(box.data(), Digests::randomBytes(AesGcm::nonceLength).constData(), AesGcm::nonceLength);
    // Reading the nonce back from the box guarantees that the one used is the one stored.
    Cipher cipher = keyed(algorithm, key, box.constData());
    if (!cipher)
        failed("initialisation");
    return cipher;
}
} // namespace

AesGcm::Sealer::Sealer(const QByteArray &key, qsizetype plaintextLength)
    : d(std::make_unique<State>())
{
    d->length = plaintextLength;
    d->cipher = start(d->box, key, plaintextLength, nullptr);
}

AesGcm::Sealer::Sealer(const QByteArray &key, qsizetype plaintextLength, const QByteArray &nonce)
    : d(std::make_unique<State>())
{
    d->length = plaintextLength;
    d->cipher = start(d->box, key, plaintextLength, &nonce);
}

AesGcm::Sealer::~Sealer() = default;

void AesGcm::Sealer::update(const char *data, qsizetype size)
{
    // Compared with the room left, so nothing is written past the ciphertext's part: with 10 bytes
    // announced and 6 written, a piece of 5 exceeds the remaining 4 and throws.
    if (size > d->length - d->written)
        failed("sealing more than announced");
    if (size == 0)
        return;
    char *out = d->box.data() + nonceLength + d->written;
    if (gcry_cipher_encrypt(d->cipher.get(), out, size_t(size), data, size_t(size)) != 0)
        failed("encryption");
    d->written += size;
}

QByteArray AesGcm::Sealer::finish()
{
    // A short plaintext would leave uninitialised bytes between the ciphertext and the tag.
    if (d->written != d->length)
        failed("sealing less than announced");
    char *tag = d->box.data() + nonceLength + d->length;
    if (gcry_cipher_gettag(d->cipher.get(), tag, size_t(tagLength)) != 0)
        failed("reading the tag");
    // Moves the box out of the state, so the Sealer has nothing left to work on afterwards.
    return std::move(d->box);
}

QByteArray AesGcm::seal(const QByteArray &key, const QByteArray &plaintext)
{
    Sealer sealer(key, plaintext.size());
    sealer.update(plaintext.constData(), plaintext.size());
    return sealer.finish();
}

QByteArray AesGcm::sealWithNonce(const QByteArray &key, const QByteArray &plaintext, const QByteArray &nonce)
{
    Sealer sealer(key, plaintext.size(), nonce);
    sealer.update(plaintext.constData(), plaintext.size());
    return sealer.finish();
}

std::optional<QByteArray> AesGcm::open(const QByteArray &key, const QByteArray &box)
{
    // Ensures that nonce and tag are both there and that length below cannot be negative; exactly
    // 28 bytes is an empty plaintext.
    if (box.size() < overhead)
        return std::nullopt;
    const int algorithm = algorithmFor(key.size());
    if (!algorithm)
        return std::nullopt;
    Gcrypt::ready();
    Cipher cipher = keyed(algorithm, key, box.constData());
    if (!cipher)
        return std::nullopt;
    const qsizetype length = box.size() - overhead;
    QByteArray plaintext(length, Qt::Uninitialized);
    // The decrypted bytes stay local until the tag is checked. An empty plaintext skips this step,
    // but not the tag.
    if (length > 0 && gcry_cipher_decrypt(cipher.get(), plaintext.data(), size_t(length), box.constData() + nonceLength, size_t(length)) != 0)
        return std::nullopt;
    // Anything but a match is a box that was changed or sealed under another key.
    if (gcry_cipher_checktag(cipher.get(), box.constData() + nonceLength + length, size_t(tagLength)) != 0)
        return std::nullopt;
    return plaintext;
}
