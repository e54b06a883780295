// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/Digests.h"

#include <QTest>

namespace
{
// fromHex skips characters that aren't hex digits, so a mistyped vector comes out shorter instead
// of raising an error.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// 64 bytes, which is four whole AES blocks.
const QByteArray gcmPlaintext = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
// 32 bytes, the same 16 twice. The tests cut shorter keys from the front with left(16) and
// left(24).
const QByteArray gcmKey = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
// 12 bytes, the nonce length that a box starts with.
const QByteArray gcmNonce = hex("cafebabefacedbaddecaf888");
} // namespace

// AES-GCM boxes, the digests and random bytes over libcrypto.
class CryptoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The published GCM test cases without additional data (McGrew and Viega, cases 1-3,
    // 7-9 and 13-15), one key length per group.
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<QByteArray>("ciphertext");
        QTest::addColumn<QByteArray>("tag");

        const QByteArray zeroNonce(12, '\0');
        const QByteArray zeroBlock(16, '\0');
        // With nothing to encrypt, the box is just the nonce and the tag.
        QTest::newRow("128, empty") << QByteArray(16, '\0') << zeroNonce << QByteArray() << QByteArray()
                                    << hex("58e2fccefa7e3061367f1d57a4e7455a");
        QTest::newRow("128, one block") << QByteArray(16, '\0') << zeroNonce << zeroBlock
                                        << hex("0388dace60b6a392f328c2b971b2fe78")
                                        << hex("ab6e47d42cec13bdf53a67b21257bddf");
        QTest::newRow("128, four blocks")
            << gcmKey.left(16) << gcmNonce << gcmPlaintext
            << hex("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
                   "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985")
            << hex("4d5c2af327cd64a62cf35abd2ba6fab4");
        QTest::newRow("192, empty") << QByteArray(24, '\0') << zeroNonce << QByteArray() << QByteArray()
                                    << hex("cd33b28ac773f74ba00ed1f312572435");
        QTest::newRow("192, one block") << QByteArray(24, '\0') << zeroNonce << zeroBlock
                                        << hex("98e7247c07f0fe411c267e4384b0f600")
                                        << hex("2ff58d80033927ab8ef4d4587514f0fb");
        QTest::newRow("192, four blocks")
            << gcmKey.left(24) << gcmNonce << gcmPlaintext
            << hex("3980ca0b3c00e841eb06fac4872a2757859e1ceaa6efd984628593b40ca1e19c"
                   "7d773d00c144c525ac619d18c84a3f4718e2448b2fe324d9ccda2710acade256")
            << hex("9924a7c8587336bfb118024db8674a14");
        QTest::newRow("256, empty") << QByteArray(32, '\0') << zeroNonce << QByteArray() << QByteArray()
                                    << hex("530f8afbc74536b9a963b4f1c4cb738b");
        QTest::newRow("256, one block") << QByteArray(32, '\0') << zeroNonce << zeroBlock
                                        << hex("cea7403d4d606b6e074ec5d3baf39d18")
                                        << hex("d0d1c8a799996bf0265b98b5d48ab919");
        QTest::newRow("256, four blocks")
            << gcmKey << gcmNonce << gcmPlaintext
            << hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                   "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad")
            << hex("b094dac5d93471bdec1a502270e3cc6c");
    }

    void knownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, plaintext);
        QFETCH(QByteArray, ciphertext);
        QFETCH(QByteArray, tag);

        const QByteArray box = AesGcm::sealWithNonce(key, plaintext, nonce);
        // Fixes the order inside a box: nonce, ciphertext, tag. For four blocks that is 12 + 64 +
        // 16 = 92 bytes. Comparing as hex keeps a failure readable.
        QCOMPARE(box.toHex(), (nonce + ciphertext + tag).toHex());
        // open() takes no nonce, because it reads the one at the front of the box.
        QCOMPARE(AesGcm::open(key, box), std::optional(plaintext));
    }

    void boxLayout()
    {
        // The lengths lie on both sides of the 16-byte block. GCM adds no padding, so a 17-byte
        // plaintext gives a box of 17 + 28 = 45 bytes and not a rounded size.
        for (const qsizetype length : {0, 1, 15, 16, 17, 1000}) {
            const QByteArray plaintext(length, 'p');
            const QByteArray first = AesGcm::seal(gcmKey, plaintext);
            const QByteArray second = AesGcm::seal(gcmKey, plaintext);
            QCOMPARE(first.size(), length + 28);
            // A fresh nonce for every seal, so equal plaintexts never give equal boxes.
            QVERIFY(first.left(12) != second.left(12));
            QVERIFY(first != second);
            QCOMPARE(AesGcm::open(gcmKey, first), std::optional(plaintext));
            QCOMPARE(AesGcm::open(gcmKey, second), std::optional(plaintext));
        }
    }

    // The box is 12 + 6 + 16 = 34 bytes long, so 272 altered copies are tried, covering the nonce,
    // the ciphertext and the tag. A change in any of them must make the tag check fail.
    void everyFlippedBitIsRejected()
    {
        const QByteArray box = AesGcm::seal(gcmKey, QByteArrayLiteral("secret"));
        for (qsizetype byte = 0; byte < box.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray changed = box;
                // The XOR is computed as int, hence the cast back to char.
                changed[byte] = char(changed[byte] ^ (1 << bit));
                QVERIFY2(!AesGcm::open(gcmKey, changed), qPrintable(QStringLiteral("byte %1 bit %2").arg(byte).arg(bit)));
            }
        }
    }

    void unopenableBoxes_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("box");

        const QByteArray sealed = AesGcm::seal(gcmKey, QByteArrayLiteral("secret"));
        QTest::newRow("empty") << gcmKey << QByteArray();
        // One byte less than the nonce and tag need, so there is no room for a complete box even
        // with an empty plaintext.
        QTest::newRow("27 bytes") << gcmKey << AesGcm::seal(gcmKey, QByteArray()).left(27);
        // Long enough to be a box of an empty plaintext, so the length can't rule it out and the
        // tag has to.
        QTest::newRow("28 random bytes") << gcmKey << Digests::randomBytes(28);
        QTest::newRow("tag cut off") << gcmKey << sealed.left(sealed.size() - 1);
        // The key has a valid length, so the refusal must come from the tag.
        QTest::newRow("another key") << QByteArray(32, 'k') << sealed;
        QTest::newRow("another key length") << gcmKey.left(16) << sealed;
        // 20 bytes isn't an AES key length. open() reports this as no value, the same as for a
        // damaged box, whereas seal() throws for such a key.
        QTest::newRow("odd key length") << gcmKey.left(20) << sealed;
        QTest::newRow("empty key") << QByteArray() << sealed;
    }

    void unopenableBoxes()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, box);
        QVERIFY(!AesGcm::open(key, box));
    }

    void emptyPlaintextBoxOf28Bytes()
    {
        const QByteArray box = AesGcm::seal(gcmKey, QByteArray());
        QCOMPARE(box.size(), 28);
        // An empty plaintext must come back as a value that is present and empty. Callers can tell
        // it from a failed open only by has_value().
        QCOMPARE(AesGcm::open(gcmKey, box), std::optional(QByteArray()));
    }

    void keysAesDoesNotTakeCannotSeal()
    {
        // Covers the neighbours of 16 and 32, the empty key, and lengths farther off. The valid
        // lengths 16, 24 and 32 are left out.
        for (const qsizetype length : {0, 1, 15, 17, 20, 31, 33, 64}) {
            try {
                (void)AesGcm::seal(QByteArray(length, 'k'), QByteArrayLiteral("x"));
                // Reached only if seal() didn't throw. QFAIL records the failure and returns, so
                // one accepted length ends the loop.
                QFAIL(qPrintable(QStringLiteral("a %1-byte key sealed").arg(length)));
            } catch (const CryptoError &error) {
                QCOMPARE(error.description(), QStringLiteral("AES-GCM: invalid key length (%1 bytes)").arg(length));
            }
        }
    }

    void sealedInPiecesAsInOne()
    {
        // The total length is given up front and the pieces must add up to it. Here they are 5, 0
        // and 59 bytes: the first stops in the middle of a block, and the empty one must not
        // disturb the state.
        AesGcm::Sealer sealer(gcmKey, gcmPlaintext.size(), gcmNonce);
        sealer.update(gcmPlaintext.constData(), 5);
        sealer.update(gcmPlaintext.constData() + 5, 0);
        sealer.update(gcmPlaintext.constData() + 5, gcmPlaintext.size() - 5);
        QCOMPARE(sealer.finish(), AesGcm::sealWithNonce(gcmKey, gcmPlaintext, gcmNonce));

        AesGcm::Sealer tooMuch(gcmKey, 4);
        // One byte beyond the announced 4 is refused in update() itself, not put off until
        // finish().
        QVERIFY_THROWS_EXCEPTION(CryptoError, tooMuch.update("12345", 5));
        AesGcm::Sealer tooLittle(gcmKey, 4);
        tooLittle.update("123", 3);
        // With 3 of 4 bytes delivered, only finish() can know that no more will come, so the
        // shortfall is reported there.
        QVERIFY_THROWS_EXCEPTION(CryptoError, (void)tooLittle.finish());
    }

    void digests_data()
    {
        // The digests are computed while the rows are being built, which lets functions with
        // different parameters share a single comparison.
        QTest::addColumn<QByteArray>("computed");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("SHA-256 abc") << Digests::sha256("abc")
                                     << hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("SHA-256 empty") << Digests::sha256(QByteArray())
                                       << hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        // RFC 4231, case 2.
        QTest::newRow("HMAC Jefe") << Digests::hmacSha256("Jefe", "what do ya want for nothing?")
                                   << hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("HMAC empty key and message")
            << Digests::hmacSha256(QByteArray(), QByteArray())
            << hex("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
        // RFC 5869, cases 1 and 3.
        QTest::newRow("HKDF salt and info")
            << Digests::hkdfSha256(QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"),
                                   hex("f0f1f2f3f4f5f6f7f8f9"), 42)
            << hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
        QTest::newRow("HKDF no salt, no info")
            << Digests::hkdfSha256(QByteArray(22, '\x0b'), QByteArray(), QByteArray(), 42)
            << hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    }

    void digests()
    {
        QFETCH(QByteArray, computed);
        QFETCH(QByteArray, expected);
        QCOMPARE(computed.toHex(), expected.toHex());
    }

    // The keyed object is const and is used for several messages in turn. Each code must match the
    // one-shot function, which shows that no message leaves anything behind for the next.
    void oneKeyedStateServesManyMessages()
    {
        const HmacSha256 code("Jefe");
        QCOMPARE(code.code("what do ya want for nothing?").toHex(),
                 QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
        QCOMPARE(code.code("what do ya want for nothing?"), Digests::hmacSha256("Jefe", "what do ya want for nothing?"));
        QCOMPARE(code.code("other"), Digests::hmacSha256("Jefe", "other"));
        // A message fed in pieces starts from the same keyed state. The explicit lengths, 11 and
        // 17, leave out the literals' terminating zeros, and together they make up the 28
        // characters of the whole text.
        HmacSha256::Message pieces(code);
        pieces.update("what do ya ", 11);
        pieces.update("want for nothing?", 17);
        QCOMPARE(pieces.finish(), code.code("what do ya want for nothing?"));
    }

    void randomBytes()
    {
        // Asking for nothing is allowed and gives an empty array.
        QCOMPARE(Digests::randomBytes(0).size(), 0);
        const QByteArray first = Digests::randomBytes(32);
        QCOMPARE(first.size(), 32);
        // Two independent draws of 32 bytes agree with a chance of 2^-256, so equality would mean
        // the generator repeats itself.
        QVERIFY(first != Digests::randomBytes(32));
    }
};

// Nothing here needs a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(CryptoTest)
#include "CryptoTest.moc"
