// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardCryptoService.h"

#include "BinaryPropertyList.h"
#include "TavikError.h"

#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/Digests.h"
#include "keychain/SecretStore.h"

#include <array>

namespace
{
const QByteArray fingerprintInfo = QByteArrayLiteral("com.zelmor.Tavik.clipboard.fingerprint");

std::unique_ptr<HmacSha256> fingerprintCodeFor(const QByteArray &key)
{
    // No salt: the key is already uniformly random; the info keeps this subkey apart from any other.
    return std::make_unique<HmacSha256>(Digests::hkdfSha256(key, QByteArray(), fingerprintInfo, Digests::sha256Length));
}

//! Feeds written plaintext to the cipher, piece by piece.
class SealingSink final : public BinaryPropertyList::Sink
{
public:
    explicit SealingSink(AesGcm::Sealer &sealer)
        : m_sealer(sealer)
    {
    }
    void append(const char *data, qsizetype size) override { m_sealer.update(data, size); }

private:
    AesGcm::Sealer &m_sealer;
};

//! Feeds written plaintext to the fingerprint's MAC, piece by piece.
class CodingSink final : public BinaryPropertyList::Sink
{
public:
    explicit CodingSink(HmacSha256::Message &message)
        : m_message(message)
    {
    }
    void append(const char *data, qsizetype size) override { m_message.update(data, size); }

private:
    HmacSha256::Message &m_message;
};

//! The kind's raw value, made once per kind.
const QString &kindText(ClipboardKind kind)
{
    static const auto texts = [] {
        std::array<QString, RawEnumTraits<ClipboardKind>::cases.size()> made;
        for (const auto &[value, name] : RawEnumTraits<ClipboardKind>::cases)
            made[size_t(value)] = QString::fromLatin1(name);
        return made;
    }();
    return texts[size_t(kind)];
}

/*!
 * The payload's dictionary, keys in sorted order, laid out directly: it is written twice for
 * every copy (fingerprint, then seal). The same bytes as the property list of
 * ClipboardPayload::encode(), which decoding reads back; a test holds the two together.
 */
BinaryPropertyList::Encoding plaintextOf(const ClipboardPayload &payload)
{
    using Entry = BinaryPropertyList::Encoding::Entry;
    QStringList urls;
    urls.reserve(payload.urls.size());
    for (const QUrl &url : payload.urls)
        urls.append(url.toString(QUrl::FullyEncoded));
    std::array<Entry, 4> entries;
    size_t count = 0;
    if (payload.data)
        entries[count++] = {QStringLiteral("data"), *payload.data};
    entries[count++] = {QStringLiteral("kind"), kindText(payload.kind)};
    if (payload.plainText)
        entries[count++] = {QStringLiteral("plainText"), *payload.plainText};
    entries[count++] = {QStringLiteral("urls"), std::move(urls)};
    return BinaryPropertyList::Encoding(std::span<const Entry>(entries.data(), count));
}
} // namespace

ClipboardCryptoService::ClipboardCryptoService(SecretStore &store)
    : ClipboardCryptoService(loadOrCreateKey(store))
{
}

ClipboardCryptoService::ClipboardCryptoService(const QByteArray &keyData)
    : m_key(keyData)
    , m_fingerprintCode(fingerprintCodeFor(keyData))
{
}

ClipboardCryptoService::~ClipboardCryptoService() = default;

ClipboardCryptoService::KeyLookup ClipboardCryptoService::obtainKey(SecretStore &store)
{
    return obtainKey(store, store.find(keyService, keyAccount));
}

ClipboardCryptoService::KeyLookup ClipboardCryptoService::obtainKey(SecretStore &store, const SecretStore::Lookup &lookup)
{
    switch (lookup.status) {
    case SecretStore::Lookup::Status::found:
        return {KeyLookup::Status::ready, lookup.secret, {}};
    case SecretStore::Lookup::Status::locked:
        return {KeyLookup::Status::locked, {}, lookup.message};
    case SecretStore::Lookup::Status::error:
        return {KeyLookup::Status::failed, {}, lookup.message};
    case SecretStore::Lookup::Status::notFound:
        break;
    }
    QByteArray key;
    try {
        key = Digests::randomBytes(generatedKeyLength);
    } catch (const CryptoError &error) {
        return {KeyLookup::Status::failed, {}, error.description()};
    }
    if (const std::optional<QString> error = store.add(keyService, keyAccount, keyLabel, key))
        return {KeyLookup::Status::failed, {}, *error};
    return {KeyLookup::Status::ready, key, {}};
}

QByteArray ClipboardCryptoService::loadOrCreateKey(SecretStore &store)
{
    KeyLookup lookup = obtainKey(store);
    if (lookup.status != KeyLookup::Status::ready)
        throw TavikError::encryptionUnavailable(lookup.message);
    return std::move(lookup.key);
}

QByteArray ClipboardCryptoService::encode(const ClipboardPayload &payload)
{
    return plaintextOf(payload).bytes();
}

std::optional<ClipboardPayload> ClipboardCryptoService::decode(const QByteArray &plaintext)
{
    const std::optional<QVariant> root = BinaryPropertyList::read(plaintext);
    if (!root || root->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return ClipboardPayload::decode(root->toMap());
}

QByteArray ClipboardCryptoService::seal(const ClipboardPayload &payload) const
{
    // The plaintext goes straight from the payload into the cipher: no copy of it is made, so
    // none is left behind in freed memory either.
    const BinaryPropertyList::Encoding plaintext = plaintextOf(payload);
    AesGcm::Sealer sealer(m_key, plaintext.size());
    SealingSink sink(sealer);
    plaintext.writeTo(sink);
    QByteArray box = sealer.finish();
    if (box.size() != plaintext.size() + AesGcm::overhead)
        throw TavikError::encryptionUnavailable(QStringLiteral("AES-GCM did not produce a combined payload."));
    return box;
}

ClipboardPayload ClipboardCryptoService::open(const QByteArray &box) const
{
    // Why a box does not open (short, changed, another key, undecodable) is not told apart.
    const std::optional<QByteArray> plaintext = AesGcm::open(m_key, box);
    if (!plaintext)
        throw TavikError::corruptedClipboardItem();
    std::optional<ClipboardPayload> payload = decode(*plaintext);
    if (!payload)
        throw TavikError::corruptedClipboardItem();
    return std::move(*payload);
}

QString ClipboardCryptoService::fingerprint(const ClipboardPayload &payload) const
{
    HmacSha256::Message message(*m_fingerprintCode);
    CodingSink sink(message);
    plaintextOf(payload).writeTo(sink);
    const QByteArray code = message.finish();
    // Written straight into the text: two lowercase hexadecimal digits per byte.
    static constexpr char digits[] = "0123456789abcdef";
    QString text(2 * code.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : code) {
        *out++ = QLatin1Char(digits[(uchar(byte) >> 4) & 0xF]);
        *out++ = QLatin1Char(digits[uchar(byte) & 0xF]);
    }
    return text;
}
