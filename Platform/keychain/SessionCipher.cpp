// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionCipher_p.h"

#include "crypto/CryptoError.h"
#include "crypto/Digests.h"
#include "crypto/Gcrypt_p.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace
{
constexpr qsizetype primeLength = SessionCipher::primeLength;
constexpr qsizetype keyLength = 16;
constexpr qsizetype blockLength = 16;

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
}

struct NumberDeleter {
    // libgcrypt wipes a number's limbs as it frees them.
    void operator()(gcry_mpi_t number) const { gcry_mpi_release(number); }
};
using Number = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, NumberDeleter>;

struct CipherDeleter {
    void operator()(gcry_cipher_hd_t cipher) const { gcry_cipher_close(cipher); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherDeleter>;

Number numberFrom(gcry_mpi_format format, const void *bytes, size_t length)
{
    gcry_mpi_t number = nullptr;
    if (const gcry_error_t error = gcry_mpi_scan(&number, format, bytes, length, nullptr))
        Gcrypt::failed("Reading a number", error);
    return Number(number);
}

Number prime()
{
    return numberFrom(GCRYMPI_FMT_HEX, SessionCipher::primeHex, 0);
}

Number numberFrom(const QByteArray &bigEndian)
{
    return numberFrom(GCRYMPI_FMT_USG, bigEndian.constData(), size_t(bigEndian.size()));
}

/*!
 * \a base to the power \a exponent modulo the prime, big-endian and padded with zeros on the
 * left to the prime's length: both ends hash the shared value in that form.
 */
QByteArray power(gcry_mpi_t base, gcry_mpi_t exponent, gcry_mpi_t modulus)
{
    const Number result(gcry_mpi_new(unsigned(primeLength * 8)));
    gcry_mpi_powm(result.get(), base, exponent, modulus);
    size_t length = 0;
    if (const gcry_error_t error = gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, result.get()))
        Gcrypt::failed("Writing a number", error);
    QByteArray bytes(primeLength, '\0');
    if (length > size_t(primeLength))
        Gcrypt::failed("Writing a number", GPG_ERR_TOO_LARGE);
    auto *at = reinterpret_cast<unsigned char *>(bytes.data()) + (primeLength - qsizetype(length));
    if (const gcry_error_t error = gcry_mpi_print(GCRYMPI_FMT_USG, at, length, nullptr, result.get())) {
        wipe(bytes);
        Gcrypt::failed("Writing a number", error);
    }
    return bytes;
}

QByteArray randomExponent()
{
    QByteArray exponent = Digests::randomBytes(primeLength);
    // Below 2^1023, so below the prime.
    exponent[0] = char(uchar(exponent[0]) & 0x7f);
    return exponent;
}

//! AES-128-CBC keyed with \a key and started at \a iv.
Cipher cbc(const QByteArray &key, const QByteArray &iv)
{
    gcry_cipher_hd_t handle = nullptr;
    if (const gcry_error_t error = gcry_cipher_open(&handle, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0))
        Gcrypt::failed("AES-128-CBC", error);
    Cipher cipher(handle);
    if (const gcry_error_t error = gcry_cipher_setkey(handle, key.constData(), size_t(key.size())))
        Gcrypt::failed("AES-128-CBC", error);
    if (const gcry_error_t error = gcry_cipher_setiv(handle, iv.constData(), size_t(iv.size())))
        Gcrypt::failed("AES-128-CBC", error);
    return cipher;
}
} // namespace

SessionCipher::SessionCipher()
    : SessionCipher(randomExponent())
{
}

SessionCipher::SessionCipher(QByteArray exponent)
    : m_exponent(std::move(exponent))
{
    Gcrypt::ready();
    const Number generator(gcry_mpi_set_ui(nullptr, 2));
    m_publicKey = power(generator.get(), numberFrom(m_exponent).get(), prime().get());
}

SessionCipher::~SessionCipher()
{
    wipe(m_exponent);
    wipe(m_key);
}

bool SessionCipher::agree(const QByteArray &servicePublicKey)
{
    if (servicePublicKey.isEmpty())
        return false;
    const Number modulus = prime();
    const Number theirs = numberFrom(servicePublicKey);
    // 1 and p - 1 would give a shared value anyone could guess.
    const Number last(gcry_mpi_new(0));
    gcry_mpi_sub_ui(last.get(), modulus.get(), 1);
    if (gcry_mpi_cmp_ui(theirs.get(), 1) <= 0 || gcry_mpi_cmp(theirs.get(), last.get()) >= 0)
        return false;
    QByteArray shared = power(theirs.get(), numberFrom(m_exponent).get(), modulus.get());
    wipe(m_key);
    m_key = Digests::hkdfSha256(shared, {}, {}, keyLength);
    wipe(shared);
    return true;
}

SessionCipher::Sealed SessionCipher::seal(const QByteArray &plaintext) const
{
    Sealed sealed{Digests::randomBytes(ivLength), {}};
    // PKCS#7: one to a whole block of bytes, each the count; encrypted in place, so the padded
    // copy holds no plaintext once done.
    const qsizetype padding = blockLength - plaintext.size() % blockLength;
    sealed.value = QByteArray(plaintext.size() + padding, char(padding));
    if (!plaintext.isEmpty())
        std::memcpy(sealed.value.data(), plaintext.constData(), size_t(plaintext.size()));
    try {
        const Cipher cipher = cbc(m_key, sealed.iv);
        if (const gcry_error_t error = gcry_cipher_encrypt(cipher.get(), sealed.value.data(), size_t(sealed.value.size()), nullptr, 0))
            Gcrypt::failed("AES-128-CBC", error);
    } catch (...) {
        wipe(sealed.value);
        throw;
    }
    return sealed;
}

std::optional<QByteArray> SessionCipher::open(const QByteArray &iv, const QByteArray &value) const
{
    if (iv.size() != ivLength || value.isEmpty() || value.size() % blockLength != 0 || m_key.isEmpty())
        return std::nullopt;
    QByteArray plaintext(value.constData(), value.size());
    try {
        const Cipher cipher = cbc(m_key, iv);
        if (const gcry_error_t error = gcry_cipher_decrypt(cipher.get(), plaintext.data(), size_t(plaintext.size()), nullptr, 0))
            Gcrypt::failed("AES-128-CBC", error);
    } catch (...) {
        wipe(plaintext);
        throw;
    }
    const auto padding = qsizetype(uchar(plaintext.back()));
    bool padded = padding >= 1 && padding <= blockLength;
    for (qsizetype i = plaintext.size() - padding; padded && i < plaintext.size(); ++i)
        padded = uchar(plaintext[i]) == padding;
    if (!padded) {
        wipe(plaintext);
        return std::nullopt;
    }
    plaintext.truncate(plaintext.size() - padding);
    return plaintext;
}
