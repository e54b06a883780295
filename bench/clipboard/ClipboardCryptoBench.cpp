// SPDX-License-Identifier: GPL-3.0-or-later
// What the clipboard pays to store one entry against the cryptography alone, in one run:
//  - Tavikly: ClipboardCryptoService::fingerprint and then seal of a payload, as the store does
//    for every new entry (each encodes the payload into its property list itself);
//  - raw libcrypto: AES-256-GCM with a fresh random nonce plus HMAC-SHA-256 over the same
//    plaintext bytes, encoded once beforehand, with the cipher and the keyed HMAC state made
//    once, as lean as a caller of EVP can be.
// Payloads: text and image of 1 KB and 200 KB. Each sample times a batch of operations (so a
// sample lasts some milliseconds) and reports the time of one; a warm-up round of both first,
// then the samples with the order of the two sides alternating. It prints median and 95th
// percentile of both and their ratio beside the target (median at most 1.3).
// The store's figures follow (ClipboardStoreBench.cpp).
// Usage: tavik-clipboard-bench [--samples N] [--dir FOLDER]   (default 15 samples, files under the temporary folder)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "ClipboardCryptoService.h"
#include "ClipboardStoreBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double target = 1.3;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "tavik-clipboard-bench: %s failed\n", what);
    std::exit(1);
}

/*!
 * The peer: the same two operations straight on EVP. The fingerprint subkey is the one the
 * service derives (HKDF-SHA-256 of the key), so both sides hash and encrypt the same bytes.
 */
class RawEvp
{
public:
    explicit RawEvp(const QByteArray &key)
        : m_key(key)
        , m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr))
        , m_mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr))
    {
        char digest[] = "SHA256";
        char info[] = "com.zelmor.Tavik.clipboard.fingerprint";
        unsigned char subkey[32];
        EVP_KDF *hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
        EVP_KDF_CTX *kdf = EVP_KDF_CTX_new(hkdf);
        const OSSL_PARAM kdfParameters[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, m_key.data(), size_t(m_key.size())),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, sizeof info - 1),
            OSSL_PARAM_construct_end(),
        };
        if (!m_cipher || !m_mac || EVP_KDF_derive(kdf, subkey, sizeof subkey, kdfParameters) != 1)
            fail("setting up libcrypto");
        EVP_KDF_CTX_free(kdf);
        EVP_KDF_free(hkdf);
        m_keyedMac = EVP_MAC_CTX_new(m_mac);
        const OSSL_PARAM macParameters[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end(),
        };
        if (EVP_MAC_init(m_keyedMac, subkey, sizeof subkey, macParameters) != 1)
            fail("keying HMAC");
    }
    ~RawEvp()
    {
        EVP_MAC_CTX_free(m_keyedMac);
        EVP_MAC_free(m_mac);
        EVP_CIPHER_free(m_cipher);
    }

    //! The box and the MAC of \a plaintext; returns a byte of each so nothing is optimised away.
    int sealAndCode(const QByteArray &plaintext) const
    {
        const auto *in = reinterpret_cast<const unsigned char *>(plaintext.constData());
        const int length = int(plaintext.size());

        unsigned char code[32];
        size_t codeLength = 0;
        EVP_MAC_CTX *mac = EVP_MAC_CTX_dup(m_keyedMac);
        if (!mac || EVP_MAC_update(mac, in, size_t(length)) != 1 || EVP_MAC_final(mac, code, &codeLength, sizeof code) != 1)
            fail("HMAC");
        EVP_MAC_CTX_free(mac);

        QByteArray box(12 + length + 16, Qt::Uninitialized);
        auto *out = reinterpret_cast<unsigned char *>(box.data());
        int written = 0;
        EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
        if (RAND_bytes(out, 12) != 1
            || EVP_EncryptInit_ex2(context, m_cipher, reinterpret_cast<const unsigned char *>(m_key.constData()), out,
                                   nullptr)
                != 1
            || EVP_EncryptUpdate(context, out + 12, &written, in, length) != 1
            || EVP_EncryptFinal_ex(context, out + 12 + written, &written) != 1
            || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out + 12 + length) != 1)
            fail("AES-GCM");
        EVP_CIPHER_CTX_free(context);
        return code[0] + box.at(box.size() - 1);
    }

private:
    QByteArray m_key;
    EVP_CIPHER *m_cipher;
    EVP_MAC *m_mac;
    EVP_MAC_CTX *m_keyedMac = nullptr;
};

struct Case {
    const char *name;
    ClipboardPayload payload;
    int batch;
};

volatile int sink = 0;

//! Microseconds per operation over one batch.
double timed(int batch, const std::function<int()> &operation)
{
    QElapsedTimer timer;
    timer.start();
    int result = 0;
    for (int i = 0; i < batch; ++i)
        result += operation();
    sink = sink + result;
    return double(timer.nsecsElapsed()) / 1000.0 / batch;
}

void run(const Case &c, int samples, const ClipboardCryptoService &service, const RawEvp &peer)
{
    const QByteArray plaintext = ClipboardCryptoService::encode(c.payload);
    const auto ours = [&] {
        return timed(c.batch, [&] {
            const QString fingerprint = service.fingerprint(c.payload);
            const QByteArray box = service.seal(c.payload);
            return int(fingerprint.at(0).unicode()) + box.at(box.size() - 1);
        });
    };
    const auto raw = [&] { return timed(c.batch, [&] { return peer.sealAndCode(plaintext); }); };

    const PairedSamples figure = measureAlternating(samples, ours, raw);
    const std::vector<double> &tavikly = figure.ours;
    const std::vector<double> &libcrypto = figure.peer;
    const double oursMedian = median(tavikly);
    const double rawMedian = median(libcrypto);
    const double oursP95 = percentile(tavikly, 0.95);
    const double rawP95 = percentile(libcrypto, 0.95);
    std::printf("  %s (plaintext %lld bytes, box %lld)\n", c.name, static_cast<long long>(plaintext.size()),
                static_cast<long long>(plaintext.size() + 28));
    std::printf("    Tavikly fingerprint + seal  median %9.2f us   p95 %9.2f us\n", oursMedian, oursP95);
    std::printf("    raw AES-GCM + HMAC          median %9.2f us   p95 %9.2f us\n", rawMedian, rawP95);
    std::printf("    ratio Tavikly / raw: median %.2f   p95 %.2f   (target: median at most %.1f) %s\n",
                oursMedian / rawMedian, oursP95 / rawP95, target, oursMedian <= target * rawMedian ? "met" : "MISSED");
    BenchGoals::record(QStringLiteral("clipboard fingerprint + seal, %1 ≤ %2× raw AES-GCM + HMAC").arg(QLatin1String(c.name)).arg(target),
                       BenchGoals::ratio(oursMedian / rawMedian), oursMedian <= target * rawMedian);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    int samples = 15;
    QString parent = QDir::tempPath();
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments.at(i) == QLatin1String("--samples") && i + 1 < arguments.size())
            samples = arguments.at(++i).toInt(&ok);
        else if (arguments.at(i) == QLatin1String("--dir") && i + 1 < arguments.size())
            ok = !(parent = arguments.at(++i)).isEmpty();
        if (!ok || samples < 1) {
            std::fprintf(stderr, "usage: tavik-clipboard-bench [--samples N] [--dir FOLDER]\n");
            return 2;
        }
    }

    QByteArray key(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), int(key.size())) != 1)
        fail("RAND_bytes");
    const ClipboardCryptoService service(key);
    const RawEvp peer(key);

    const auto text = [](qsizetype bytes) {
        QString value;
        value.reserve(bytes);
        while (value.size() < bytes)
            value += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        value.truncate(bytes);
        return ClipboardPayload{ClipboardKind::text, value, std::nullopt, {}};
    };
    const auto image = [](qsizetype bytes) {
        QByteArray data(bytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes; ++i)
            data[i] = char((i * 131) ^ (i >> 7));
        return ClipboardPayload{ClipboardKind::image, std::nullopt, data, {}};
    };
    const Case cases[] = {
        {"text, 1 KB", text(1024), 4000},
        {"image, 1 KB", image(1024), 4000},
        {"text, 200 KB", text(200 * 1024), 40},
        {"image, 200 KB", image(200 * 1024), 40},
    };

    std::printf("clipboard fingerprint + seal against raw libcrypto (%s): %d samples per figure after a warm-up, "
                "order alternating\n",
                OpenSSL_version(OPENSSL_VERSION), samples);
    for (const Case &c : cases)
        run(c, samples, service, peer);

    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("tavik-clipboard-bench-XXXXXX")));
    if (!dir.isValid())
        fail("making a folder for the store's files");
    runClipboardStoreFigures(samples, dir.path());
    return 0;
}
