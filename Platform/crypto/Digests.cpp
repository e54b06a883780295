// SPDX-License-Identifier: GPL-3.0-or-later
#include "Digests.h"

#include "CryptoError.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace
{
struct MacContextDeleter {
    void operator()(EVP_MAC_CTX *context) const { EVP_MAC_CTX_free(context); }
};
using MacContext = std::unique_ptr<EVP_MAC_CTX, MacContextDeleter>;
struct KdfContextDeleter {
    void operator()(EVP_KDF_CTX *context) const { EVP_KDF_CTX_free(context); }
};
using KdfContext = std::unique_ptr<EVP_KDF_CTX, KdfContextDeleter>;

const auto *bytes(const QByteArray &array)
{
    // constData() of an empty array is still a valid pointer: libcrypto reads a null key as
    // "keep the previous key", an empty one as the empty key.
    return reinterpret_cast<const unsigned char *>(array.constData());
}

[[noreturn]] void failed(const char *what)
{
    throw CryptoError(QStringLiteral("%1 failed in libcrypto").arg(QLatin1String(what)));
}

char sha256Name[] = "SHA256";
} // namespace

QByteArray Digests::sha256(const QByteArray &data)
{
    static EVP_MD *const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    QByteArray result(sha256Length, Qt::Uninitialized);
    unsigned int length = 0;
    if (!digest
        || EVP_Digest(data.constData(), size_t(data.size()), reinterpret_cast<unsigned char *>(result.data()), &length,
                      digest, nullptr)
            != 1)
        failed("SHA-256");
    return result;
}

QByteArray Digests::hmacSha256(const QByteArray &key, const QByteArray &data)
{
    return HmacSha256(key).code(data);
}

QByteArray Digests::hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, qsizetype length)
{
    static EVP_KDF *const hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    KdfContext context(hkdf ? EVP_KDF_CTX_new(hkdf) : nullptr);
    if (!context)
        failed("HKDF");
    OSSL_PARAM parameters[5];
    OSSL_PARAM *p = parameters;
    *p++ = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, sha256Name, 0);
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(ikm.constData()), size_t(ikm.size()));
    if (!salt.isEmpty())
        *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char *>(salt.constData()),
                                                 size_t(salt.size()));
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(info.constData()),
                                             size_t(info.size()));
    *p = OSSL_PARAM_construct_end();
    QByteArray result(length, Qt::Uninitialized);
    if (EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char *>(result.data()), size_t(length), parameters) != 1)
        failed("HKDF");
    return result;
}

QByteArray Digests::randomBytes(qsizetype count)
{
    QByteArray result(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), int(count)) != 1)
        throw CryptoError(QStringLiteral("The system's secure random source failed."));
    return result;
}

struct HmacSha256::State {
    MacContext keyed;
};

HmacSha256::HmacSha256(const QByteArray &key)
    : d(std::make_unique<State>())
{
    static EVP_MAC *const hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    d->keyed.reset(hmac ? EVP_MAC_CTX_new(hmac) : nullptr);
    OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha256Name, 0),
        OSSL_PARAM_construct_end(),
    };
    if (!d->keyed || EVP_MAC_init(d->keyed.get(), bytes(key), size_t(key.size()), parameters) != 1)
        failed("HMAC-SHA-256");
}

HmacSha256::~HmacSha256() = default;

QByteArray HmacSha256::code(const QByteArray &data) const
{
    Message message(*this);
    message.update(data.constData(), data.size());
    return message.finish();
}

struct HmacSha256::Message::State {
    MacContext context;
};

HmacSha256::Message::Message(const HmacSha256 &key)
    : d(std::make_unique<State>())
{
    // A copy of the keyed state: the key's pads are not hashed again for every message.
    d->context.reset(EVP_MAC_CTX_dup(key.d->keyed.get()));
    if (!d->context)
        failed("HMAC-SHA-256");
}

HmacSha256::Message::~Message() = default;

void HmacSha256::Message::update(const char *data, qsizetype size)
{
    if (size > 0 && EVP_MAC_update(d->context.get(), reinterpret_cast<const unsigned char *>(data), size_t(size)) != 1)
        failed("HMAC-SHA-256");
}

QByteArray HmacSha256::Message::finish()
{
    QByteArray result(Digests::sha256Length, Qt::Uninitialized);
    size_t length = 0;
    if (EVP_MAC_final(d->context.get(), reinterpret_cast<unsigned char *>(result.data()), &length, size_t(result.size()))
            != 1
        || length != size_t(Digests::sha256Length))
        failed("HMAC-SHA-256");
    return result;
}
