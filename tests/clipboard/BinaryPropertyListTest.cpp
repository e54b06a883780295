// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinaryPropertyList.h"

#include <QTest>
#include <QUrl>

#include <stdexcept>

namespace
{
// {"kind": "text", "urls": []} as the writer lays it out: the dictionary, its keys, its values.
const QByteArray smallList = QByteArray("bplist00", 8)
    + QByteArray::fromHex("d201020304" "546b696e64" "5475726c73" "5474657874" "a0" // objects 0-4 at 8, 13, 18, 23, 28
                          "080d12171c" // offset table at 29
                          "000000000000" "01" "01" "0000000000000005" "0000000000000000" "000000000000001d");

// The map smallList encodes. The empty list is a QVariantList because that is the type it must
// compare equal to after reading.
QVariantMap smallMap()
{
    return {{QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("urls"), QVariantList()}};
}

//! \a bytes with \a replacement written over them at \a offset (negative: from the end).
QByteArray patched(QByteArray bytes, qsizetype offset, const QByteArray &replacement)
{
    // In the 66 bytes of smallList, -26 becomes 40, the trailer's offset size. Counting from the
    // end reaches a trailer field whatever the objects before it take up.
    if (offset < 0)
        offset += bytes.size();
    // As many bytes are removed as are put in, so nothing after the patch moves and the offset
    // table stays valid. This holds only while the replacement ends within the array.
    bytes.replace(offset, replacement.size(), replacement);
    return bytes;
}

// An eight-byte trailer field, most significant byte first: 6 becomes seven zero bytes and then
// 06. It serves for the object count, the top object and the table's offset alike.
QByteArray trailerCount(quint64 count)
{
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[7 - i] = char((count >> (8 * i)) & 0xFF);
    return bytes;
}
} // namespace

// Checks the writer and the reader first against bytes laid out by hand, then against each other,
// and last gives the reader damaged input. Most damaged rows patch one place in smallList, so a
// change to its layout moves the offsets used in malformed_data.
class BinaryPropertyListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheFormatByteForByte()
    {
        // Compared as hex so that a failure prints legible bytes.
        QCOMPARE(BinaryPropertyList::write(smallMap()).toHex(), smallList.toHex());
        // Reading the hand-made bytes catches a mistake shared by writer and reader, which a round
        // trip alone would let through.
        QCOMPARE(BinaryPropertyList::read(smallList), std::optional<QVariant>(smallMap()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");

        QTest::newRow("empty dictionary") << QVariant(QVariantMap());
        // The last string is half of a surrogate pair. It has to come back unchanged, so the text
        // can't pass through a conversion that replaces invalid UTF-16.
        QTest::newRow("ASCII and UTF-16 strings")
            << QVariant(QVariantList{QString(), QStringLiteral("plain"), QStringLiteral("Grüße"),
                                     QStringLiteral("秘密 🔑 \u200f"), QString(QChar(0xD83D))});
        // A length up to 14 fits in the marker's low four bits; from 15 on an integer follows the
        // marker. Thus 14 and 15 sit on either side of that limit, 256 and 300 need two bytes, and
        // 70000 needs four.
        QTest::newRow("lengths in one, two and four bytes")
            << QVariant(QVariantList{QString(14, 'a'), QString(15, 'b'), QString(300, 'c'), QString(70000, QChar(0x00e9)),
                                     QByteArray(14, 'd'), QByteArray(15, 'e'), QByteArray(256, 'f'),
                                     QByteArray(70000, 'g'), QByteArray()});
        // One character above 127 at every place of a text long enough to be checked in blocks.
        QVariantList oneWide;
        for (int at = 0; at < 40; ++at) {
            QString text(40, QLatin1Char('x'));
            // 0x0080 is the first value outside ASCII. 0x4e00 has a zero low byte, so a check that
            // looks at low bytes alone would take it for ASCII. Odd places get the first, even
            // places the second.
            text[at] = QChar(at % 2 ? 0x0080 : 0x4e00);
            oneWide.append(text);
        }
        QTest::newRow("one character above 127 anywhere") << QVariant(oneWide);
        QVariantList many;
        for (int i = 0; i < 300; ++i)
            many.append(QString::number(i));
        // The 300 strings differ, and with the array they make 301 objects. The highest index,
        // 300, is past 255 and no longer fits a one-byte reference.
        QTest::newRow("two-byte references") << QVariant(many);
        QTest::newRow("nested") << QVariant(QVariantMap{
            {QStringLiteral("z"), QVariantList{QVariantList{}, QVariantMap{{QStringLiteral("ä"), QByteArray("\0\1", 2)}}}},
            {QStringLiteral("a"), QString()}});
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        const QByteArray bytes = BinaryPropertyList::write(value);
        QString error;
        const std::optional<QVariant> read = BinaryPropertyList::read(bytes, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, value);
        // Writing the value just read must give the same bytes, so the encoding doesn't depend on
        // whether a value was built here or by the reader.
        QCOMPARE(BinaryPropertyList::write(*read), bytes);
    }

    void stringsAreWrittenAsASCIIOnlyWhenEveryCharacterIs()
    {
        // The lengths lie around multiples of 8 and 16, where a check working in blocks passes to
        // its remainder, and around 15, where the length leaves the marker.
        for (const int length : {1, 7, 8, 15, 16, 17, 33}) {
            const QString ascii(length, QLatin1Char('a'));
            // marker, length (one byte when the count needs an integer object), then one byte per character
            const QByteArray written = BinaryPropertyList::write(ascii);
            // Header 8, marker and length, text, one offset byte, trailer 32. For length 15 that
            // is 8 + 3 + 15 + 1 + 32 = 59.
            QCOMPARE(written.size(), 8 + (length < 15 ? 1 : 3) + length + 1 + 32);
            QString wide = ascii;
            // The wide character comes last, where a check that skipped the tail would miss it.
            // One such character doubles the whole text: length 15 now takes 74 bytes instead of
            // 59.
            wide[length - 1] = QChar(0x00e9);
            QCOMPARE(BinaryPropertyList::write(wide).size(), 8 + (length < 15 ? 1 : 3) + 2 * length + 1 + 32);
        }
    }

    void writtenInPiecesAsInOne()
    {
        // Joins whatever the encoding hands over, in order. The test doesn't fix how many pieces
        // there are or where they are cut.
        struct Pieces final : BinaryPropertyList::Sink {
            void append(const char *data, qsizetype size) override { bytes.append(data, size); }
            QByteArray bytes;
        };
        const QVariantMap value{{"text", QString(10000, QLatin1Char('t'))},
                                {"wide", QString(5000, QChar(0x4e00))},
                                {"data", QByteArray(9000, 'd')},
                                {"list", QVariantList{QByteArray(10, 'x'), QString()}}};
        const BinaryPropertyList::Encoding encoding(value);
        Pieces pieces;
        encoding.writeTo(pieces);
        // The size given by the encoding must match what the sink received, as a caller may
        // announce it before the bytes are written.
        QCOMPARE(pieces.bytes.size(), encoding.size());
        QCOMPARE(pieces.bytes, encoding.bytes());
        QCOMPARE(BinaryPropertyList::read(pieces.bytes), std::optional<QVariant>(value));
    }

    void urlsAndStringListsAreWrittenAsStringsAndArrays()
    {
        const QUrl url(QStringLiteral("https://example.org/a b?q=ü"));
        const QByteArray fromUrl = BinaryPropertyList::write(QVariantList{url});
        QCOMPARE(fromUrl, BinaryPropertyList::write(QStringList{url.toString(QUrl::FullyEncoded)}));
        // The type is lost on the way: a URL comes back as its percent-encoded string, not as a
        // QUrl.
        QCOMPARE(BinaryPropertyList::read(fromUrl),
                 std::optional<QVariant>(QVariantList{QStringLiteral("https://example.org/a%20b?q=%C3%BC")}));
    }

    void keysAreWrittenSorted()
    {
        // QVariantMap keeps its keys sorted, so inserting "urls" first must not show in the bytes.
        // The empty QStringList must also give the same array byte as smallMap's QVariantList.
        QVariantMap map;
        map.insert(QStringLiteral("urls"), QStringList());
        map.insert(QStringLiteral("kind"), QStringLiteral("text"));
        QCOMPARE(BinaryPropertyList::write(map), smallList);
    }

    void entriesOutOfOrderAreRefused()
    {
        using Entry = BinaryPropertyList::Encoding::Entry;
        // A vector of entries keeps the caller's order, unlike a map. The keys must strictly
        // ascend: a wrong order throws, and so does the same key twice in the next check.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 BinaryPropertyList::Encoding(std::vector<Entry>{{"urls", QStringList()}, {"kind", QString()}}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 BinaryPropertyList::Encoding(std::vector<Entry>{{"kind", QString()}, {"kind", QString()}}));
        QCOMPARE(BinaryPropertyList::Encoding(std::vector<Entry>{{"kind", QStringLiteral("text")}, {"urls", QStringList()}}).bytes(),
                 smallList);
    }

    void valuesOutsideTheSubsetAreRefused()
    {
        // The date inside a list shows that nested values are checked too, not just the outermost
        // one.
        for (const QVariant &value : {QVariant(42), QVariant(true), QVariant(1.5), QVariant(),
                                      QVariant(QVariantList{QVariant(QDateTime::currentDateTime())})}) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)BinaryPropertyList::write(value));
        }
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty") << QByteArray()
            << QStringLiteral("not a binary property list");
        QTest::newRow("other magic") << patched(smallList, 0, "bplist01")
            << QStringLiteral("not a binary property list");
        QTest::newRow("trailer only") << smallList.right(32)
            << QStringLiteral("not a binary property list");
        // With the last byte gone, the final 32 bytes begin one byte early. The offset size is
        // then read from a padding byte and is 0.
        QTest::newRow("truncated trailer") << smallList.chopped(1)
            << QStringLiteral("the trailer's sizes are out of range");
        QTest::newRow("truncated objects") << smallList.left(20)
            << QStringLiteral("not a binary property list");
        QTest::newRow("offset size 0") << patched(smallList, -26, QByteArray(1, '\0'))
            << QStringLiteral("the trailer's sizes are out of range");
        QTest::newRow("offset size 9") << patched(smallList, -26, QByteArray(1, '\x09'))
            << QStringLiteral("the trailer's sizes are out of range");
        QTest::newRow("reference size 0") << patched(smallList, -25, QByteArray(1, '\0'))
            << QStringLiteral("the trailer's sizes are out of range");
        QTest::newRow("no objects") << patched(smallList, -24, trailerCount(0))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        // The table starts at 29 and the trailer at 34, which leaves room for five one-byte
        // offsets, not six.
        QTest::newRow("object count past the table") << patched(smallList, -24, trailerCount(6))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        // Added to the table's offset in 64 bits, this count wraps round: 29 + (2^64 - 1) gives
        // 28. A plain check of the sum would accept it.
        QTest::newRow("object count huge") << patched(smallList, -24, trailerCount(~quint64(0)))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        QTest::newRow("top object out of range") << patched(smallList, -16, trailerCount(5))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        QTest::newRow("offset table past the end") << patched(smallList, -8, trailerCount(60))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        QTest::newRow("offset table inside the header") << patched(smallList, -8, trailerCount(3))
            << QStringLiteral("the trailer's counts or offsets are out of range");
        // Bytes 29 to 33 hold the offsets of objects 0 to 4, so patching 29 moves object 0 and
        // patching 30 moves object 1.
        QTest::newRow("offset into the header") << patched(smallList, 29, QByteArray(1, '\x02'))
            << QStringLiteral("object 0 lies outside the object area");
        QTest::newRow("offset into the offset table") << patched(smallList, 30, QByteArray(1, '\x1d'))
            << QStringLiteral("object 1 lies outside the object area");
        QTest::newRow("offset into the trailer") << patched(smallList, 30, QByteArray(1, '\x30'))
            << QStringLiteral("object 1 lies outside the object area");
        // Bytes 9 and 10 are the dictionary's key references, 11 and 12 its value references. With
        // five objects, 4 is the highest valid one.
        QTest::newRow("reference out of range") << patched(smallList, 11, QByteArray(1, '\x05'))
            << QStringLiteral("a reference points past the last object");
        QTest::newRow("reference huge") << patched(smallList, 12, QByteArray(1, '\xff'))
            << QStringLiteral("a reference points past the last object");
        QTest::newRow("dictionary contains itself") << patched(smallList, 12, QByteArray(1, '\0'))
            << QStringLiteral("an object contains itself");
        // [[]]: an array (object 0) whose one reference, at byte 9, names the inner array.
        QTest::newRow("array contains itself")
            << patched(BinaryPropertyList::write(QVariantList{QVariantList{}}), 9, QByteArray(1, '\0'))
            << QStringLiteral("an object contains itself");
        QTest::newRow("key is not a string") << patched(smallList, 9, QByteArray(1, '\x04'))
            << QStringLiteral("a dictionary key is not a string");
        // Both key references now name object 1, so "kind" appears twice.
        QTest::newRow("key twice") << patched(smallList, 10, QByteArray(1, '\x01'))
            << QStringLiteral("a dictionary holds a key twice");
        // Marker 5e claims 14 characters from byte 24, which would end at 38; the object area ends
        // at 29.
        QTest::newRow("string runs past the objects") << patched(smallList, 23, QByteArray::fromHex("5e"))
            << QStringLiteral("a string runs past the object area");
        QTest::newRow("length of a wrong kind") << patched(smallList, 23, QByteArray::fromHex("5f22"))
            << QStringLiteral("a length is not a valid integer");
        // The patch turns the top object into data whose length is the largest signed 64-bit
        // number. Adding that to the start position would overflow, so the length has to be
        // compared with the space left.
        QTest::newRow("length huge") << patched(smallList, 8, QByteArray::fromHex("4f137fffffffffffffff"))
            << QStringLiteral("data run past the object area");
        QTest::newRow("length negative") << patched(smallList, 8, QByteArray::fromHex("4f13ffffffffffffffff"))
            << QStringLiteral("a length is negative");
        QTest::newRow("byte above 127 in ASCII") << patched(smallList, 24, QByteArray(1, '\xe9'))
            << QStringLiteral("an ASCII string holds a byte above 127");
        QTest::newRow("integer value") << patched(smallList, 23, QByteArray::fromHex("1001"))
            << QStringLiteral("object 3 has a type outside the subset (marker 0x10)");
        QTest::newRow("Boolean value") << patched(smallList, 28, QByteArray::fromHex("09"))
            << QStringLiteral("object 4 has a type outside the subset (marker 0x09)");
        // Marker de claims 14 entries, thus 28 references from byte 9 up to 37, past the object
        // area's end at 29.
        QTest::newRow("dictionary runs past the objects") << patched(smallList, 8, QByteArray::fromHex("de"))
            << QStringLiteral("a dictionary runs past the object area");
    }

    void malformed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!BinaryPropertyList::read(bytes, &error));
        // The exact text is compared, so input refused for another reason fails the test.
        // Rewording a message in the reader means changing its rows here.
        QCOMPARE(error, reason);
    }
};

QTEST_GUILESS_MAIN(BinaryPropertyListTest)
#include "BinaryPropertyListTest.moc"
