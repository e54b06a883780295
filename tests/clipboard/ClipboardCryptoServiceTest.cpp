// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinaryPropertyList.h"
#include "ClipboardCryptoService.h"
#include "MemorySecretStore.h"
#include "TavikErrorTesting.h"

#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/Digests.h"

#include <QRegularExpression>
#include <QTest>

// Tests the path a clipboard payload takes to storage and back: encoded to a binary property list,
// sealed with AES-GCM into a box, then opened and decoded into an equal payload. Good payloads go
// through the service itself, while damaged boxes are built by hand from property lists and the
// raw cipher, so that decoding faults can be reached behind a valid seal. The last tests run the
// service over an in-memory secret store and count its additions, since losing or replacing the
// key would make stored boxes unreadable. Payloads are declared as a metatype so that test data
// rows can carry them.
Q_DECLARE_METATYPE(ClipboardPayload)

namespace
{
// 32 bytes, 00 to 1f. The helpers and most tests share it; where a second valid key is needed, 32
// times 'k' is used.
const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

ClipboardPayload textPayload(const QString &text)
{
    return {ClipboardKind::text, text, std::nullopt, {}};
}

//! \a plaintext sealed under \a sealingKey as a store would hold it.
QByteArray sealed(const QByteArray &plaintext, const QByteArray &sealingKey = key)
{
    // Calls the cipher directly, without the service's encoding, so a box can authenticate
    // correctly and still hold bytes that do not decode.
    return AesGcm::seal(sealingKey, plaintext);
}

QByteArray plist(const QVariantMap &map)
{
    // Takes a bare map instead of a payload, so entries can be missing or of the wrong type, which
    // the payload's own encoding would not produce.
    return BinaryPropertyList::write(map);
}

// Service and account, in the order the store keys its items. It has to match what the service
// asks for, or the preset items below would not be found and a new key would be added.
const QPair<QString, QString> keyItem{QStringLiteral("com.zelmor.Tavik.clipboard"), QStringLiteral("ozsxuef-jzb-y8")};
} // namespace

// Sealing, opening and fingerprinting clipboard payloads, and the key's load-or-create step.
class ClipboardCryptoServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripPerKind_data()
    {
        QTest::addColumn<ClipboardPayload>("payload");

        QTest::newRow("text") << textPayload(QStringLiteral("hello"));
        QTest::newRow("text, UTF-16") << textPayload(QStringLiteral("Grüße 🔑 秘密"));
        // The optional holds a value here, although an empty one, so the key is still written.
        // Compare the rich text row without plain text, where the optional itself is empty.
        QTest::newRow("text, empty") << textPayload(QString());
        QTest::newRow("rich text") << ClipboardPayload{ClipboardKind::richText, QStringLiteral("bold"),
                                                       QByteArray("{\\rtf1 {\\b bold}}"), {}};
        QTest::newRow("rich text without plain text")
            << ClipboardPayload{ClipboardKind::richText, std::nullopt, QByteArray("{\\rtf1 x}"), {}};
        // The space and the ü have both a percent-encoded and a readable form; the URL read back
        // must compare equal to this one whichever is stored.
        QTest::newRow("link") << ClipboardPayload{ClipboardKind::url, QStringLiteral("Example"), std::nullopt,
                                                  {QUrl(QStringLiteral("https://example.org/a b?q=ü#f"))}};
        // The explicit length 8 is the literal's byte count, and 5000 zero bytes follow, so the
        // data is 5008 bytes long and anything that stopped at a zero byte would lose nearly all
        // of it.
        QTest::newRow("image") << ClipboardPayload{ClipboardKind::image, std::nullopt,
                                                   QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\0'), {}};
        QTest::newRow("files") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt,
                                                   {QUrl::fromLocalFile(QStringLiteral("/home/u/a b.txt")),
                                                    QUrl::fromLocalFile(QStringLiteral("/home/u/ü/"))}};
        QTest::newRow("files, none") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt, {}};
    }

    void roundTripPerKind()
    {
        QFETCH(ClipboardPayload, payload);
        const ClipboardCryptoService crypto(key);

        // Built anew from the same values: equal payloads give byte-identical encodings.
        const ClipboardPayload copy{payload.kind, payload.plainText ? std::optional(QString(*payload.plainText)) : std::nullopt,
                                    payload.data ? std::optional(QByteArray(payload.data->constData(), payload.data->size()))
                                                 : std::nullopt,
                                    QList<QUrl>(payload.urls.cbegin(), payload.urls.cend())};
        const QByteArray plaintext = ClipboardCryptoService::encode(payload);
        QCOMPARE(ClipboardCryptoService::encode(copy), plaintext);
        // The directly laid out plaintext is the property list of the payload's keyed values.
        QCOMPARE(plaintext, BinaryPropertyList::write(payload.encode()));
        QCOMPARE(ClipboardCryptoService::decode(plaintext), std::optional(payload));

        const QByteArray first = crypto.seal(payload);
        const QByteArray second = crypto.seal(copy);
        // Sealing adds 28 bytes to the plaintext, a 12-byte nonce and a 16-byte tag, and nothing
        // is padded.
        QCOMPARE(first.size(), plaintext.size() + 28);
        // Equal payloads seal to different boxes, so boxes cannot be compared to find duplicates;
        // the fingerprint, equal for both, can.
        QVERIFY(first != second);
        QCOMPARE(crypto.open(first), payload);
        QCOMPARE(crypto.open(second), payload);
        QCOMPARE(crypto.fingerprint(payload), crypto.fingerprint(copy));
    }

    void plaintextHoldsOnlyThePayloadsKeys()
    {
        const QVariantMap text = BinaryPropertyList::read(ClipboardCryptoService::encode(textPayload("x")))->toMap();
        // QVariantMap returns its keys sorted, so the order here says nothing about the order in
        // the file. An absent value has no key at all: there is no "data" here, and no "plainText"
        // for the link below.
        QCOMPARE(text.keys(), (QStringList{"kind", "plainText", "urls"}));
        QCOMPARE(text.value("kind"), QVariant(QStringLiteral("text")));
        // The list is written even when it is empty, and opening relies on that: a box without
        // "urls" is refused as corrupted.
        QCOMPARE(text.value("urls"), QVariant(QVariantList()));

        const ClipboardPayload link{ClipboardKind::url, std::nullopt, std::nullopt, {QUrl("https://example.org/")}};
        const QVariantMap url = BinaryPropertyList::read(ClipboardCryptoService::encode(link))->toMap();
        QCOMPARE(url.keys(), (QStringList{"kind", "urls"}));
        QCOMPARE(url.value("urls"), QVariant(QVariantList{QStringLiteral("https://example.org/")}));
    }

    void unopenableBoxesAreCorrupted_data()
    {
        QTest::addColumn<QByteArray>("box");

        const QByteArray good = sealed(ClipboardCryptoService::encode(textPayload("secret")));
        QTest::newRow("empty") << QByteArray();
        // One byte short of the 28 that sealing adds, so it cannot hold even an empty plaintext.
        QTest::newRow("27 bytes") << good.left(27);
        // Passes the length check and opens to empty plaintext, which does not decode.
        QTest::newRow("28 bytes, empty plaintext") << sealed(QByteArray());
        // Fails at authentication, before any decoding. The rows from here on use the right key
        // and fail only once the plaintext is read.
        QTest::newRow("another key") << sealed(ClipboardCryptoService::encode(textPayload("secret")), QByteArray(32, 'k'));
        QTest::newRow("not a property list") << sealed("kind=text");
        QTest::newRow("root is an array") << sealed(BinaryPropertyList::write(QVariantList{QStringLiteral("text")}));

        // The well-formed starting point. Each row below changes one thing in a copy, so a failure
        // can be traced to that change alone.
        const QVariantMap valid{{"kind", "text"}, {"plainText", "secret"}, {"urls", QVariantList()}};
        QVariantMap noUrls = valid;
        noUrls.remove("urls");
        QTest::newRow("no urls") << sealed(plist(noUrls));
        QVariantMap noKind = valid;
        noKind.remove("kind");
        QTest::newRow("no kind") << sealed(plist(noKind));
        QVariantMap unknownKind = valid;
        // Kind names are matched with their case: "text" is known, "Text" is not.
        unknownKind.insert("kind", "Text");
        QTest::newRow("unknown kind") << sealed(plist(unknownKind));
        QVariantMap kindData = valid;
        // The same four letters stored as data instead of a string. The type counts, and nothing
        // is converted.
        kindData.insert("kind", QByteArray("text"));
        QTest::newRow("kind is data") << sealed(plist(kindData));
        QVariantMap textData = valid;
        textData.insert("plainText", QByteArray("secret"));
        QTest::newRow("text is data") << sealed(plist(textData));
        QVariantMap badUrl = valid;
        // The IPv6 bracket is never closed, so QUrl finds the string invalid. One bad URL spoils
        // the whole item; it is not skipped.
        badUrl.insert("urls", QVariantList{QStringLiteral("http://[::1")});
        QTest::newRow("URL does not parse") << sealed(plist(badUrl));

        const QByteArray plaintext = plist(valid);
        QTest::newRow("truncated trailer") << sealed(plaintext.chopped(1));
        QByteArray offsetOut = plaintext;
        // A binary property list ends with the offset of its offset table, a big-endian number.
        // This list is shorter than 256 bytes, so setting the last byte to the size makes the
        // table start exactly at the end of the buffer.
        offsetOut[offsetOut.size() - 1] = char(offsetOut.size()); // the offset table past the end
        QTest::newRow("offset table out of range") << sealed(offsetOut);
        QByteArray referenceOut = plaintext;
        // Bytes 0 to 7 are the header and byte 8 is the marker of the root dictionary, so byte 9
        // refers to its first key. 0x7f asks for object 127, far more than this small list holds.
        referenceOut[9] = char(0x7f); // the dictionary's first key
        QTest::newRow("reference out of range") << sealed(referenceOut);
    }

    void unopenableBoxesAreCorrupted()
    {
        QFETCH(QByteArray, box);
        const ClipboardCryptoService crypto(key);
        const auto error = errorOf([&] { (void)crypto.open(box); });
        QCOMPARE(error, std::optional(TavikError::corruptedClipboardItem()));
        QCOMPARE(error->message(), QStringLiteral("This clipboard item can no longer be decrypted."));
    }

    void everyFlippedBitIsCorrupted()
    {
        const ClipboardCryptoService crypto(key);
        const QByteArray box = crypto.seal(textPayload("pin 4711"));
        for (qsizetype byte = 0; byte < box.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                // A fresh copy for each bit, so exactly one bit differs from the good box. The
                // loop also covers the nonce and the tag, not just the encrypted text.
                QByteArray changed = box;
                changed[byte] = char(changed[byte] ^ (1 << bit));
                QVERIFY(errorOf([&] { (void)crypto.open(changed); }) == TavikError::corruptedClipboardItem());
            }
        }
    }

    void keysOfOtherLengthsAreAccepted_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("none") << 0;
        QTest::newRow("20 bytes") << 20;
        QTest::newRow("33 bytes") << 33;
    }

    void keysOfOtherLengthsAreAccepted()
    {
        QFETCH(int, length);
        // The constructor does not check the length; a wrong one shows only when the cipher is
        // used. Sealing then lets the cipher's error through, while opening reports a corrupted
        // item.
        const ClipboardCryptoService crypto(QByteArray(length, 'k'));
        const ClipboardPayload payload = textPayload("x");
        try {
            (void)crypto.seal(payload);
            QFAIL("sealed under a key AES does not take");
        } catch (const CryptoError &error) {
            // The cipher's own error, not one of the app's.
            QCOMPARE(error.description(), QStringLiteral("AES-GCM: invalid key length (%1 bytes)").arg(length));
        }
        // The box itself is good, sealed under the shared 32-byte key, so the failure comes from
        // the service's own key.
        QVERIFY(errorOf([&] { (void)crypto.open(sealed(ClipboardCryptoService::encode(payload))); })
                == TavikError::corruptedClipboardItem());
        // Fingerprinting does not go through AES, so it works with any of these lengths, even
        // none: 32 bytes written as 64 hex digits.
        QCOMPARE(crypto.fingerprint(payload).size(), 64);
    }

    void fingerprints()
    {
        const ClipboardCryptoService crypto(key);
        const ClipboardPayload pin = textPayload("4711");
        const QString fingerprint = crypto.fingerprint(pin);
        // \z matches only at the very end, where $ would also let a trailing newline pass.
        QVERIFY(QRegularExpression(QStringLiteral("\\A[0-9a-f]{64}\\z")).match(fingerprint).hasMatch());
        QCOMPARE(crypto.fingerprint(textPayload(QStringLiteral("47") + QStringLiteral("11"))), fingerprint);
        QCOMPARE(ClipboardCryptoService(key).fingerprint(pin), fingerprint);
        QVERIFY(crypto.fingerprint(textPayload("4712")) != fingerprint);
        // Same text, different kind: the kind is part of what is fingerprinted, so the two do not
        // count as duplicates.
        QVERIFY(crypto.fingerprint({ClipboardKind::richText, "4711", std::nullopt, {}}) != fingerprint);
        // Keyed: another key gives another fingerprint, and the plain hash of the plaintext,
        // which anyone could compute for a guessed PIN, is not what is stored.
        QVERIFY(ClipboardCryptoService(QByteArray(32, 'k')).fingerprint(pin) != fingerprint);
        QVERIFY(QString::fromLatin1(Digests::sha256(ClipboardCryptoService::encode(pin)).toHex()) != fingerprint);
        // Using the encryption key directly as the HMAC key does not give the fingerprint either.
        // Changing how it is derived would stop new fingerprints from matching stored ones.
        QVERIFY(QString::fromLatin1(Digests::hmacSha256(key, ClipboardCryptoService::encode(pin)).toHex()) != fingerprint);
    }

    void firstLoadCreatesAndStoresAKey()
    {
        MemorySecretStore store;
        const QByteArray created = ClipboardCryptoService::loadOrCreateKey(store);
        QCOMPARE(created.size(), 32);
        // Compares the whole store, so a second item under another name would fail here too.
        QCOMPARE(store.items, (QHash<QPair<QString, QString>, QByteArray>{{keyItem, created}}));
        QCOMPARE(store.labels.value(keyItem), QStringLiteral("Tavikly clipboard key"));

        // Later loads read it as stored and add nothing.
        QCOMPARE(ClipboardCryptoService::loadOrCreateKey(store), created);
        QCOMPARE(store.addCalls, 1);
        const ClipboardCryptoService first(store);
        const ClipboardCryptoService second(store);
        // Each service loaded the key for itself, so this opens only if both got the same one.
        QCOMPARE(second.open(first.seal(textPayload("x"))), textPayload("x"));
        QCOMPARE(store.addCalls, 1);
    }

    void storedKeyIsTakenAsItIs()
    {
        MemorySecretStore store;
        // 20 bytes is no AES key length, yet the stored value is returned unchanged and not
        // overwritten. The mismatch surfaces later, when sealing fails.
        store.items.insert(keyItem, QByteArray(20, 's'));
        QCOMPARE(ClipboardCryptoService::loadOrCreateKey(store), QByteArray(20, 's'));
        QCOMPARE(store.addCalls, 0);
    }

    void keyringFailuresAreEncryptionUnavailable_data()
    {
        QTest::addColumn<std::optional<QString>>("findError");
        QTest::addColumn<std::optional<QString>>("addError");
        QTest::addColumn<bool>("itemExists");
        QTest::addColumn<QString>("message");

        // A failed lookup must not be taken for a missing key, even though there is no item: that
        // would lead to adding one.
        QTest::newRow("lookup fails, no item") << std::optional<QString>("Keyring error 2") << std::optional<QString>()
                                               << false << QStringLiteral("Keyring error 2");
        QTest::newRow("item locked") << std::optional<QString>("The keyring that holds the item is locked.")
                                     << std::optional<QString>() << true
                                     << QStringLiteral("The keyring that holds the item is locked.");
        // Here the lookup works and finds nothing, so the service goes on to add a key, and that
        // step fails.
        QTest::newRow("storing fails") << std::optional<QString>() << std::optional<QString>("Cannot create an item in a locked collection")
                                       << false << QStringLiteral("Cannot create an item in a locked collection");
    }

    void keyringFailuresAreEncryptionUnavailable()
    {
        QFETCH(std::optional<QString>, findError);
        QFETCH(std::optional<QString>, addError);
        QFETCH(bool, itemExists);
        QFETCH(QString, message);

        MemorySecretStore store;
        store.findError = findError;
        store.addError = addError;
        if (itemExists)
            store.items.insert(keyItem, QByteArray(32, 'o'));
        const auto before = store.items;

        // The constructor loads the key, so it is what throws; no service exists without one.
        const auto error = errorOf([&] { ClipboardCryptoService crypto(store); });
        QCOMPARE(error, std::optional(TavikError::encryptionUnavailable(message)));
        QCOMPARE(error->message(), QStringLiteral("Encrypted clipboard storage is unavailable: ") + message);
        // A key that cannot be read is never replaced.
        QCOMPARE(store.addCalls, findError ? 0 : 1);
        QCOMPARE(store.items, before);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ClipboardCryptoServiceTest)
#include "ClipboardCryptoServiceTest.moc"
