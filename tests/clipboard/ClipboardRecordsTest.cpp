// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardItem.h"
#include "ClipboardPayload.h"
#include "ClipboardRecord.h"

#include <QLocale>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

// Checks the clipboard's value types with no store behind them: the names of the kinds, the
// preview of a payload, the map a payload is encoded to and decoded from, and a record's kind and
// change signal. Most tests come in pairs: Qt Test first calls the function ending in _data, which
// fills a table, then runs the test of the same name once per row, where QFETCH picks up that
// row's columns. Declaring the two types to the metatype system lets them travel in such columns,
// which hold their values as QVariant.
Q_DECLARE_METATYPE(ClipboardKind)
Q_DECLARE_METATYPE(ClipboardPayload)

namespace
{
// Leaves rich data and URLs out. The text stays optional because a missing text and an empty one
// are different cases: the first previews as "Empty text", the second as an empty string.
ClipboardPayload text(const std::optional<QString> &plainText, ClipboardKind kind = ClipboardKind::text)
{
    return {kind, plainText, std::nullopt, {}};
}
} // namespace

class ClipboardRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the image rows can expect a point as the
    // decimal sign, as in "1.5 kB".
    void initTestCase()
    {
        // The image preview writes sizes as the locale does; pin one for exact texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void kinds()
    {
        const auto cases = allCases<ClipboardKind>();
        // A kind added to the enum fails here until the three lists below are extended. Those
        // lists also fix the order in which the cases are given.
        QCOMPARE(cases.size(), 5u);
        QStringList raw, titles, symbols;
        for (ClipboardKind kind : cases) {
            raw.append(rawValue(kind));
            titles.append(clipboardKindTitle(kind));
            symbols.append(clipboardKindSystemImage(kind));
            // The raw value is what an encoded payload carries, so each one has to lead back to
            // the kind it came from.
            QCOMPARE(fromRawValue<ClipboardKind>(rawValue(kind)), kind);
        }
        QCOMPARE(raw, (QStringList{"text", "richText", "url", "image", "files"}));
        QCOMPARE(titles, (QStringList{"Text", "Rich Text", "Link", "Image", "Files"}));
        QCOMPARE(symbols, (QStringList{"text.alignleft", "textformat", "link", "photo", "doc.on.doc"}));
        // The match is exact: other case, surrounding space and the title "link" in place of the
        // raw value "url" all give no kind.
        for (const char *other : {"Text", "URL", "richtext", "link", "", " text"})
            QVERIFY2(!fromRawValue<ClipboardKind>(QString::fromLatin1(other)), other);
    }

    void preview_data()
    {
        QTest::addColumn<ClipboardPayload>("payload");
        QTest::addColumn<QString>("preview");

        const QString a240(240, QLatin1Char('a'));
        QTest::newRow("text absent") << text(std::nullopt) << QStringLiteral("Empty text");
        QTest::newRow("rich text absent") << text(std::nullopt, ClipboardKind::richText) << QStringLiteral("Empty text");
        // White space is present text, so it trims to an empty preview; "Empty text" is kept for
        // text that is absent.
        QTest::newRow("only white space") << text(QStringLiteral("  \n\t \r\n ")) << QString();
        QTest::newRow("trimmed") << text(QStringLiteral("\n  hello world \t\n")) << QStringLiteral("hello world");
        QTest::newRow("300 characters") << text(QString(300, QLatin1Char('a'))) << a240;
        // The limit of 240 counts from the trimmed start. The two leading spaces take up no
        // places, so the full 240 letters remain; cutting before trimming would leave 238.
        QTest::newRow("240 then spaces") << text(QStringLiteral("  ") + a240 + QStringLiteral("     ")) << a240;
        QTest::newRow("rich text uses plain text") << ClipboardPayload{ClipboardKind::richText, QStringLiteral(" Styled "),
                                                                      QByteArrayLiteral("{\\rtf1 Styled}"), {}}
                                                   << QStringLiteral("Styled");
        // A thumb with a skin tone is two code points and four UTF-16 units, but counts as one
        // character. The expected 240 thumbs are 960 units; a cut at 240 units would keep 60.
        const QString thumb = QStringLiteral("👍🏽");
        QTest::newRow("emoji with modifier") << text(thumb.repeated(250)) << thumb.repeated(240);
        // Here a letter and its accent are two units and one character, so of 241 just the last is
        // dropped, and no letter is parted from its accent.
        QTest::newRow("combining marks") << text(QStringLiteral("e\u0301").repeated(241)) << QStringLiteral("e\u0301").repeated(240);
        // Long texts are looked at only as far as their first characters; the preview is the same.
        QTest::newRow("long text") << text(QStringLiteral(" \n") + QString(1'000'000, QLatin1Char('a'))) << a240;
        // The white space runs far beyond the 240th character, so a cut that is not trimmed
        // afterwards would end in 237 spaces.
        QTest::newRow("long text, white space far on") << text(QStringLiteral("abc") + QString(1'000'000, QLatin1Char(' ')) + QStringLiteral("\n"))
                                                       << QStringLiteral("abc");
        // Each character is 31 units long, so 240 of them need 7,440 units. Looking at a fixed
        // short stretch of the text would yield too few.
        const QString heavy = QStringLiteral("e") + QString(30, QChar(0x0301));
        QTest::newRow("long text of long characters") << text(heavy.repeated(10'000)) << heavy.repeated(240);
        QTest::newRow("long emoji text") << text(thumb.repeated(100'000) + QStringLiteral(" ")) << thumb.repeated(240);
        // The 240th character begins at unit 239 and is 2,001 units long. It must come out whole,
        // which makes a preview of 2,240 units.
        const QString straddling = QStringLiteral("e") + QString(2000, QChar(0x0301));
        QTest::newRow("long text, the last character past the first look")
            << text(QString(239, QLatin1Char('a')) + straddling + QString(100'000, QLatin1Char('b'))) << QString(239, QLatin1Char('a')) + straddling;

        // A link shows its first URL; the plain text and the second URL do not appear.
        QTest::newRow("link") << ClipboardPayload{ClipboardKind::url, QStringLiteral("ignored"), std::nullopt,
                                                  {QUrl(QStringLiteral("https://example.org/a?b=c#d")), QUrl(QStringLiteral("https://x.org"))}}
                              << QStringLiteral("https://example.org/a?b=c#d");
        // Without a URL the link falls back to its text, exactly as copied, unlike the text kinds
        // above. With neither, the row below expects the kind's title.
        QTest::newRow("link text kept untrimmed") << text(QStringLiteral("  see here  "), ClipboardKind::url) << QStringLiteral("  see here  ");
        QTest::newRow("link without anything") << text(std::nullopt, ClipboardKind::url) << QStringLiteral("Link");

        QTest::newRow("image without data") << ClipboardPayload{ClipboardKind::image, std::nullopt, std::nullopt, {}}
                                            << QStringLiteral("Image · 0 bytes");
        // Sizes go in steps of 1,000: 1,500 bytes are 1.5 kB, where steps of 1,024 would give
        // about 1.46.
        QTest::newRow("image") << ClipboardPayload{ClipboardKind::image, std::nullopt, QByteArray(1500, 'p'), {}}
                               << QStringLiteral("Image · 1.5 kB");
        QTest::newRow("image megabytes") << ClipboardPayload{ClipboardKind::image, std::nullopt, QByteArray(2'400'000, 'p'), {}}
                                         << QStringLiteral("Image · 2.4 MB");

        QTest::newRow("two files") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt,
                                                       {QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/report final.pdf")),
                                                        QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}}
                                   << QStringLiteral("report final.pdf, a.txt");
        // The trailing slash leaves the last path segment empty, so taking what follows the last
        // slash would show nothing for a folder.
        QTest::newRow("folder") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt,
                                                    {QUrl(QStringLiteral("file:///home/u/Pictures/"))}}
                                << QStringLiteral("Pictures");
        QTest::newRow("no files") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt, {}} << QString();
    }

    void preview()
    {
        QFETCH(ClipboardPayload, payload);
        QFETCH(QString, preview);
        QCOMPARE(payload.preview(), preview);
    }

    void encodingRoundTrips_data()
    {
        QTest::addColumn<ClipboardPayload>("payload");
        // An absent text or absent data leaves its key out, while "urls" is written even when the
        // list is empty. QVariantMap sorts its keys, so the lists here must be in alphabetical
        // order.
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("text") << text(QStringLiteral("hello")) << QStringList{"kind", "plainText", "urls"};
        // An empty string is still a present value: its key is written, and decoding must not turn
        // it into an absent text. The image row below asks the same of empty data.
        QTest::newRow("empty text") << text(QString()) << QStringList{"kind", "plainText", "urls"};
        QTest::newRow("rich text") << ClipboardPayload{ClipboardKind::richText, std::nullopt, QByteArrayLiteral("{\\rtf1}"), {}}
                                   << QStringList{"data", "kind", "urls"};
        QTest::newRow("link") << ClipboardPayload{ClipboardKind::url, QStringLiteral("https://example.org/ä b"), std::nullopt,
                                                  {QUrl(QStringLiteral("https://example.org/ä b"))}}
                              << QStringList{"kind", "plainText", "urls"};
        QTest::newRow("image") << ClipboardPayload{ClipboardKind::image, std::nullopt, QByteArray(), {}} << QStringList{"data", "kind", "urls"};
        // The space and the "#" have to come back as parts of the path; read as plain URL text,
        // the "#" would begin a fragment.
        QTest::newRow("files") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt,
                                                   {QUrl::fromLocalFile(QStringLiteral("/a/b c")), QUrl::fromLocalFile(QStringLiteral("/d#e"))}}
                               << QStringList{"kind", "urls"};
    }

    void encodingRoundTrips()
    {
        QFETCH(ClipboardPayload, payload);
        QFETCH(QStringList, keys);
        const QVariantMap encoded = payload.encode();
        QCOMPARE(encoded.keys(), keys);
        QCOMPARE(encoded.value(QStringLiteral("kind")).toString(), rawValue(payload.kind));
        // The comparison covers the whole payload, so a field that is lost or changed on the way
        // fails here even if the keys were right.
        QCOMPARE(ClipboardPayload::decode(encoded), payload);
    }

    void decodingRefusesBadValues_data()
    {
        QTest::addColumn<QVariantMap>("values");
        // Each row alters one key of this well-formed map, so a refusal can be put down to that
        // one change. The helpers work on a copy and leave the map itself as it is.
        const QVariantMap good{{"kind", "text"}, {"plainText", "x"}, {"urls", QStringList()}};
        auto without = [&](const char *key) { QVariantMap v = good; v.remove(QString::fromLatin1(key)); return v; };
        auto with = [&](const char *key, const QVariant &value) { QVariantMap v = good; v.insert(QString::fromLatin1(key), value); return v; };
        QTest::newRow("no urls") << without("urls");
        QTest::newRow("no kind") << without("kind");
        QTest::newRow("unknown kind") << with("kind", "Text");
        QTest::newRow("kind not a string") << with("kind", 1);
        // QVariant would readily convert these bytes to a string, so decoding has to look at the
        // stored type and not just ask for a string. The number in the URL list below is the same
        // case.
        QTest::newRow("text not a string") << with("plainText", QByteArrayLiteral("x"));
        QTest::newRow("data not bytes") << with("data", "x");
        QTest::newRow("urls not a list") << with("urls", "https://example.org");
        QTest::newRow("url not text") << with("urls", QVariantList{42});
    }

    void decodingRefusesBadValues()
    {
        QFETCH(QVariantMap, values);
        QString error;
        // A refusal gives no payload and fills in the error text, which callers may leave out, as
        // the round trip above does.
        QVERIFY(!ClipboardPayload::decode(values, &error));
        QVERIFY(!error.isEmpty());
    }

    void recordKindFallsBackToText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<ClipboardKind>("kind");
        QTest::newRow("image") << QStringLiteral("image") << ClipboardKind::image;
        QTest::newRow("files") << QStringLiteral("files") << ClipboardKind::files;
        QTest::newRow("other case") << QStringLiteral("Image") << ClipboardKind::text;
        QTest::newRow("other word") << QStringLiteral("picture") << ClipboardKind::text;
        QTest::newRow("empty") << QString() << ClipboardKind::text;
    }

    // An unknown raw value reads as text, but the record goes on reporting the value it was given,
    // so nothing is lost by the fallback. The box here is not a sealed payload; asking for the
    // kind works without opening it.
    void recordKindFallsBackToText()
    {
        QFETCH(QString, raw);
        QFETCH(ClipboardKind, kind);
        const ClipboardRecord record(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), raw,
                                     std::nullopt, false, QByteArrayLiteral("box"), QString(64, QLatin1Char('0')), 3);
        QCOMPARE(record.kind(), kind);
        QCOMPARE(record.kindRawValue(), raw);
    }

    void recordNotifiesOnlyRealChanges()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ClipboardRecord record(QUuid::createUuid(), now, now, QStringLiteral("text"), std::nullopt, false, QByteArray(), QString(), 0);
        QSignalSpy changed(&record, &PersistentModel::changed);
        // Setting a value the property already has must stay silent; the two setters further down
        // change something and give one signal each.
        record.setIsPinned(false);
        record.setCreatedAt(now);
        QCOMPARE(changed.count(), 0);
        record.setIsPinned(true);
        record.setLastUsedAt(now.addSecs(5));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(record.lastUsedAt(), now.addSecs(5));
        // Views bind to the record's properties and hear of changes through the same signal.
        const QMetaProperty pinned = record.metaObject()->property(record.metaObject()->indexOfProperty("isPinned"));
        QVERIFY(pinned.hasNotifySignal());
        QCOMPARE(pinned.notifySignal().name(), QByteArray("changed"));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The include after it brings
// in the moc output, which a class with Q_OBJECT in a source file requires.
QTEST_GUILESS_MAIN(ClipboardRecordsTest)
#include "ClipboardRecordsTest.moc"
