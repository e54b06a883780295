// SPDX-License-Identifier: GPL-3.0-or-later
#include "AesGcm.h"

#include "CryptoError.h"
#include "Digests.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Fetched once: an implicit fetch on every seal would look the algorithm up again each time.
const EVP_CIPHER *fetched(const char *name)
{
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

//! The cipher a key of \a length bytes selects, or none when AES does not take that length.
const EVP_CIPHER *cipherFor(qsizetype length)
{
    static const EVP_CIPHER *const aes128 = fetched("AES-128-GCM");
    static const EVP_CIPHER *const aes192 = fetched("AES-192-GCM");
    static const EVP_CIPHER *const aes256 = fetched("AES-256-GCM");
    switch (length) {
    case 16:
        return aes128;
    case 24:
        return aes192;
    case 32:
        return aes256;
    default:
        return nullptr;
    }
}

const auto *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

// EVP's update takes an int length: longer inputs go through in pieces.
constexpr qsizetype pieceLength = 1 << 30;

template<typename Update>
bool updateInPieces(Update update, const unsigned char *in, unsigned char *out, qsizetype length)
{
    for (qsizetype done = 0; done < length; done += pieceLength) {
        const int piece = int(std::min(pieceLength, length - done));
        int written = 0;
        if (update(out + done, &written, in + done, piece) != 1 || written != piece)
            return false;
    }
    return true;
}

[[noreturn]] void failed(const char *step)
{
    throw CryptoError(QStringLiteral("AES-GCM: %1 failed").arg(QLatin1String(step)));
}
} // namespace

struct AesGcm::Sealer::State {
    CipherContext context{EVP_CIPHER_CTX_new()};
    QByteArray box;
    qsizetype length = 0;
    qsizetype written = 0;
};

namespace
{
//! Sizes the box and starts the cipher; without \a nonce a fresh random one is drawn straight into the box.
void start(EVP_CIPHER_CTX *context, QByteArray &box, const QByteArray &key, qsizetype plaintextLength,
           const QByteArray *nonce)
{
    const EVP_CIPHER *cipher = cipherFor(key.size());
    if (!cipher)
        throw CryptoError(QStringLiteral("AES-GCM: invalid key length (%1 bytes)").arg(key.size()));
    if (nonce && nonce->size() != AesGcm::nonceLength)
        throw CryptoError(QStringLiteral("AES-GCM: invalid nonce length (%1 bytes)").arg(nonce->size()));
    box = QByteArray(AesGcm::nonceLength + plaintextLength + AesGcm::tagLength, Qt::Uninitialized);
    auto *boxNonce = reinterpret_cast<unsigned char *>(box.data());
    if (nonce)
        std::memcpy(boxNonce, nonce->constData(), AesGcm::nonceLength);
    else if (RAND_bytes(boxNonce, int(AesGcm::nonceLength)) != 1)
        throw CryptoError(QStringLiteral("The system's secure random source failed."));
    if (!context || EVP_EncryptInit_ex2(context, cipher, bytes(key), boxNonce, nullptr) != 1)
        failed("initialisation");
}
} // namespace

AesGcm::Sealer::Sealer(const QByteArray &key, qsizetype plaintextLength)
    : d(std::make_unique<State>())
{
    d->length = plaintextLength;
    start(d->context.get(), d->box, key, plaintextLength, nullptr);
}

AesGcm::Sealer::Sealer(const QByteArray &key, qsizetype plaintextLength, const QByteArray &nonce)
    : d(std::make_unique<State>())
{
    d->length = plaintextLength;
    start(d->context.get(), d->box, key, plaintextLength, &nonce);
}

AesGcm::Sealer::~Sealer() = default;

void AesGcm::Sealer::update(const char *data, qsizetype size)
{
    if (size > d->length - d->written)
        failed("sealing more than announced");
    auto *out = reinterpret_cast<unsigned char *>(d->box.data()) + nonceLength + d->written;
    const auto encrypt = [&](unsigned char *o, int *written, const unsigned char *i, int n) {
        return EVP_EncryptUpdate(d->context.get(), o, written, i, n);
    };
    if (!updateInPieces(encrypt, reinterpret_cast<const unsigned char *>(data), out, size))
        failed("encryption");
    d->written += size;
}

QByteArray AesGcm::Sealer::finish()
{
    if (d->written != d->length)
        failed("sealing less than announced");
    auto *end = reinterpret_cast<unsigned char *>(d->box.data()) + nonceLength + d->length;
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(d->context.get(), end, &finalLength) != 1 || finalLength != 0)
        failed("encryption");
    if (EVP_CIPHER_CTX_ctrl(d->context.get(), EVP_CTRL_GCM_GET_TAG, int(tagLength), end) != 1)
        failed("reading the tag");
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
    if (box.size() < overhead)
        return std::nullopt;
    const EVP_CIPHER *cipher = cipherFor(key.size());
    if (!cipher)
        return std::nullopt;

    const qsizetype length = box.size() - overhead;
    const unsigned char *in = bytes(box);
    unsigned char tag[tagLength];
    std::memcpy(tag, in + nonceLength + length, tagLength);

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex2(context.get(), cipher, bytes(key), in, nullptr) != 1)
        return std::nullopt;
    QByteArray plaintext(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plaintext.data());
    const auto update = [&](unsigned char *o, int *written, const unsigned char *i, int n) {
        return EVP_DecryptUpdate(context.get(), o, written, i, n);
    };
    if (!updateInPieces(update, in + nonceLength, out, length))
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagLength), tag) != 1)
        return std::nullopt;
    // The tag is checked here: anything but 1 is a box that was changed or sealed under another key.
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) != 1)
        return std::nullopt;
    return plaintext;
}
