// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarEventSummary.h"
#include "RawEnumTesting.h"
#include "ShelfItem.h"

#include <QJsonArray>
#include <QJSEngine>
#include <QJsonDocument>
#include <QTest>

namespace
{
// Passed as the time of reading, which items without a stored time take. The quarter second is
// exact in a binary fraction, so it can be compared without rounding.
const QDateTime readingTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC);

// Both optional fields are set and the others differ from the defaults used in reading: pinned,
// missing, and a negative pin order. A field lost on the way therefore shows up as a difference.
ShelfItem fileItem()
{
    ShelfItem item;
    // Given in lower case on purpose: the stored form and the scripts get it in capitals.
    item.id = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
    item.kind = ShelfItemKind::file;
    item.title = QStringLiteral("a b.txt");
    item.value = QStringLiteral("/home/u/a b.txt");
    item.isPinned = true;
    item.createdAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    // The length is needed because the first byte is zero, and without it the text would end
    // there. In Base64 the four bytes are "AP8A/w==", which has a slash to escape.
    item.bookmarkData = QByteArray("\x00\xff\x00\xff", 4);
    item.availability = ShelfItemAvailability::missing;
    item.pinOrder = -3;
    return item;
}

// The stored form of a complete element, as another writer of the format would leave it.
QJsonObject storedElement()
{
    // In a raw string the backslashes stay in the JSON, where "\/" is an escaped slash that parses
    // to a plain one.
    return QJsonDocument::fromJson(R"({"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"folder","title":"Projects",)"
                                   R"("value":"\/home\/u\/Projects","isPinned":true,"createdAt":1.5,"bookmarkData":"AP8A\/w==",)"
                                   R"("availability":"missing","pinOrder":7})")
        .object();
}

//! \a key set to the JSON text \a replacement, or removed when that is empty.
QJsonObject storedElement(const QString &key, const QByteArray &replacement)
{
    QJsonObject element = storedElement();
    // The replacement is wrapped in brackets because it may be a bare value, while a JSON document
    // is parsed here as an array: 42 becomes [42], and its first element is taken.
    if (replacement.isEmpty())
        element.remove(key);
    else
        element.insert(key, QJsonDocument::fromJson("[" + replacement + "]").array().first());
    return element;
}
} // namespace

// These tests need no window or bus. They check the stored text and the parsed values separately,
// so a mistake made alike in writing and reading is still caught.
class ShelfRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValues()
    {
        RawEnumTesting::checkRawValues<ShelfItemKind>({"file", "folder", "clipboard", "url"});
        RawEnumTesting::checkRawValues<ShelfItemAvailability>({"available", "missing"});
        // Raw values are matched with their case, so "File" is not "file".
        QVERIFY(!fromRawValue<ShelfItemKind>(u"File"));
    }

    void writtenInTheStoredForm()
    {
        // The second item lacks both optional fields, to be compared with the full one further
        // down.
        ShelfItem bare = fileItem();
        bare.bookmarkData.reset();
        bare.pinOrder.reset();
        const std::optional<QByteArray> text = ShelfItem::encodeList({fileItem(), bare});
        QVERIFY(text);
        // The text is compact: no line breaks, and no space after a colon. The check works because
        // no title or value here contains a colon followed by a space.
        QVERIFY(!text->contains('\n') && !text->contains(": "));
        QVERIFY(text->contains(R"("value":"\/home\/u\/a b.txt")"));
        QVERIFY(text->contains(R"("bookmarkData":"AP8A\/w==")"));
        // Each escaped slash contains one plain slash, so the two counts agree only when no slash
        // is left unescaped.
        QCOMPARE(text->count("\\/"), text->count("/"));

        const QJsonArray array = QJsonDocument::fromJson(*text).array();
        QCOMPARE(array.size(), 2);
        const QJsonObject full = array.at(0).toObject();
        // QJsonObject gives its keys sorted, so this list checks which keys are there and not the
        // order they have in the text.
        QCOMPARE(full.keys(), (QStringList{"availability", "bookmarkData", "createdAt", "id", "isPinned", "kind", "pinOrder", "title", "value"}));
        QCOMPARE(full.value("id").toString(), QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(full.value("kind").toString(), QStringLiteral("file"));
        QCOMPARE(full.value("isPinned"), QJsonValue(true));
        // The item was made one and a half seconds into 2001, and times are stored as seconds from
        // the start of that year.
        QCOMPARE(full.value("createdAt"), QJsonValue(1.5));
        QCOMPARE(full.value("availability").toString(), QStringLiteral("missing"));
        QCOMPARE(full.value("pinOrder"), QJsonValue(-3));
        // Unset optional fields are left out altogether, not written as null.
        QCOMPARE(array.at(1).toObject().keys(), (QStringList{"availability", "createdAt", "id", "isPinned", "kind", "title", "value"}));
    }

    void readsBackWhatItWrote()
    {
        ShelfItem everyByte = fileItem();
        everyByte.bookmarkData = QByteArray();
        // All 256 byte values, zero included, have to survive. As 256 is no multiple of three, the
        // Base64 text also ends in padding.
        for (int byte = 0; byte < 256; ++byte)
            everyByte.bookmarkData->append(char(byte));
        ShelfItem bare = fileItem();
        bare.kind = ShelfItemKind::clipboard;
        // For a clipboard item the value is a UUID instead of a path, and it has to come back
        // unchanged as text.
        bare.value = QUuid::createUuid().toString(QUuid::WithoutBraces);
        bare.title = QStringLiteral("\"quoted\" \\ and / slashes, ünïcödé");
        bare.bookmarkData.reset();
        bare.pinOrder.reset();
        // This lies 999 milliseconds before 1970 and is stored as about -978307200.999. Cutting
        // off the fraction instead of rounding to the nearest millisecond could move a time like
        // this one.
        bare.createdAt = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1), Qt::UTC);

        const QList<ShelfItem> items{fileItem(), everyByte, bare};
        // encodeList() gives nothing for text it cannot write, so the result may be dereferenced
        // only because these items are all well formed.
        const auto readings = ShelfItem::decodeList(*ShelfItem::encodeList(items), readingTime);
        QVERIFY(readings);
        QCOMPARE(readings->size(), 3);
        // Each reading must hold the item and an empty refusal, in the order written.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(readings->at(i), (ShelfItemReading{items.at(i), QString()}));
    }

    void storedBookmarkBytesAreKept()
    {
        // Bytes that are no bookmark this system could make still go back exactly as they came.
        const QByteArray stored = R"([{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"file","title":"t","value":"v","bookmarkData":"Ym9va21hcmv\/\/w=="}])";
        const auto readings = ShelfItem::decodeList(stored, readingTime);
        QVERIFY(readings && readings->first().item);
        // The text decodes to "bookmark" and two bytes FF, ten in all. The two slashes in the
        // Base64 come from those last bytes.
        QCOMPARE(*readings->first().item->bookmarkData, QByteArray("bookmark\xff\xff", 10));
        QVERIFY(ShelfItem::encodeList({*readings->first().item})->contains(R"("bookmarkData":"Ym9va21hcmv\/\/w==")"));
    }

    void storedTimes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QDateTime>("time");

        QTest::newRow("the 2001 epoch") << 0.0 << QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("a fraction") << 1.5 << QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
        // From 1970 to 2001 are 11323 days, and 11323 times 86400 gives 978307200. Earlier times
        // are negative.
        QTest::newRow("the 1970 epoch") << -978307200.0 << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        QTest::newRow("2024") << 736672089.25 << readingTime;
    }

    void storedTimes()
    {
        QFETCH(double, seconds);
        QFETCH(QDateTime, time);
        ShelfItem item = fileItem();
        item.createdAt = time;
        // Writing and reading are checked against the same number, each by itself, so two errors
        // that cancel out would not pass.
        QCOMPARE(item.toJson().value("createdAt"), QJsonValue(seconds));
        // Seventeen significant digits are enough to bring back any double exactly. The default of
        // six would turn 736672089.25 into 736672000.
        const ShelfItemReading reading = ShelfItem::fromJson(storedElement("createdAt", QByteArray::number(seconds, 'g', 17)), readingTime);
        QVERIFY(reading.item);
        QCOMPARE(reading.item->createdAt, time);
        // Two QDateTime values are equal when they name the same instant, whatever their time
        // zone, so UTC needs a check of its own.
        QCOMPARE(reading.item->createdAt.timeSpec(), Qt::UTC);
    }

    void optionalKeysTakeTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("null") << QByteArray("null");
    }

    void optionalKeysTakeTheirDefaults()
    {
        QFETCH(QByteArray, replacement);
        QJsonObject element = storedElement();
        // Exactly the keys that may be absent. Leaving out one of the others is a refusal, as the
        // rows further down show.
        for (const char *key : {"isPinned", "createdAt", "bookmarkData", "availability", "pinOrder"}) {
            if (replacement.isEmpty())
                element.remove(key);
            else
                element.insert(key, QJsonValue::Null);
        }
        const ShelfItemReading reading = ShelfItem::fromJson(element, readingTime);
        // Checked before the item, so that a failure prints the reason for the refusal.
        QCOMPARE(reading.refusal, QString());
        QVERIFY(reading.item);
        QCOMPARE(reading.item->isPinned, false);
        // The default is the time passed in and not the clock, so all items of one reading can
        // share it.
        QCOMPARE(reading.item->createdAt, readingTime);
        QCOMPARE(reading.item->bookmarkData, std::nullopt);
        QCOMPARE(reading.item->availability, ShelfItemAvailability::available);
        QCOMPARE(reading.item->pinOrder, std::nullopt);
        // The required keys of the same element must keep their stored values while the defaults
        // fill in the rest.
        QCOMPARE(reading.item->kind, ShelfItemKind::folder);
        QCOMPARE(reading.item->value, QStringLiteral("/home/u/Projects"));
    }

    void elementsAreReadOrRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("refusal");

        // An empty key means the element is used unchanged. An empty replacement with a key
        // removes that key.
        QTest::newRow("complete") << QString() << QByteArray() << QString();
        QTest::newRow("lower-case id") << "id" << QByteArray(R"("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b")") << QString();
        QTest::newRow("unknown key ignored") << "extra" << QByteArray("[1]") << QString();
        // The largest signed 64-bit number. A double cannot hold it and would round it up to
        // 9223372036854775808, the value refused in the last row, so it must be read as an
        // integer.
        QTest::newRow("largest pin order") << "pinOrder" << QByteArray("9223372036854775807") << QString();
        QTest::newRow("no id") << "id" << QByteArray() << R"("id" is missing)";
        QTest::newRow("no kind") << "kind" << QByteArray() << R"("kind" is missing)";
        QTest::newRow("no title") << "title" << QByteArray() << R"("title" is missing)";
        QTest::newRow("no value") << "value" << QByteArray() << R"("value" is missing)";
        // A required key tells null from missing: null is present but of the wrong type. For
        // optional keys both mean the default.
        QTest::newRow("null title") << "title" << QByteArray("null") << R"("title" is not a text)";
        QTest::newRow("id as a number") << "id" << QByteArray("42") << R"("id" is not a text)";
        // The same 32 digits without hyphens are refused, although they name a UUID without doubt.
        QTest::newRow("id not a UUID") << "id" << QByteArray(R"("6F1C2A3B4D5E4F608A9B0C1D2E3F4A5B")") << R"("id" is not a UUID)";
        QTest::newRow("kind with a capital F") << "kind" << QByteArray(R"("File")") << R"("kind" is not a shelf item kind)";
        QTest::newRow("isPinned as text") << "isPinned" << QByteArray(R"("true")") << R"("isPinned" is not true or false)";
        QTest::newRow("isPinned as a number") << "isPinned" << QByteArray("1") << R"("isPinned" is not true or false)";
        QTest::newRow("createdAt as text") << "createdAt" << QByteArray(R"("0")") << R"("createdAt" is not a number of seconds in range)";
        // A valid JSON number, but in milliseconds it is far beyond what 64 bits can count.
        QTest::newRow("createdAt out of range") << "createdAt" << QByteArray("1e300") << R"("createdAt" is not a number of seconds in range)";
        QTest::newRow("bookmark as a number") << "bookmarkData" << QByteArray("5") << R"("bookmarkData" is not Base64 text)";
        QTest::newRow("bookmark not Base64") << "bookmarkData" << QByteArray(R"("no base64!")") << R"("bookmarkData" is not Base64 text)";
        // "AQI" holds two whole bytes and a lenient decoder would take it, but the stored form
        // needs the closing "=".
        QTest::newRow("bookmark unpadded") << "bookmarkData" << QByteArray(R"("AQI")") << R"("bookmarkData" is not Base64 text)";
        QTest::newRow("availability in capitals") << "availability" << QByteArray(R"("Missing")") << R"("availability" is not an availability)";
        QTest::newRow("availability as a number") << "availability" << QByteArray("0") << R"("availability" is not an availability)";
        QTest::newRow("pin order with a fraction") << "pinOrder" << QByteArray("1.5") << R"("pinOrder" is not a 64-bit whole number)";
        QTest::newRow("pin order as text") << "pinOrder" << QByteArray(R"("1")") << R"("pinOrder" is not a 64-bit whole number)";
        QTest::newRow("pin order past 64 bits") << "pinOrder" << QByteArray("9223372036854775808") << R"("pinOrder" is not a 64-bit whole number)";
    }

    void elementsAreReadOrRefused()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, refusal);
        const ShelfItemReading reading = ShelfItem::fromJson(key.isEmpty() ? storedElement() : storedElement(key, replacement), readingTime);
        QCOMPARE(reading.refusal, refusal);
        // A reading has either an item or a reason, never both and never neither.
        QCOMPARE(reading.item.has_value(), refusal.isEmpty());
    }

    void oneBadElementCostsOnlyItself()
    {
        // A good element, one with a bad kind, one that is no object at all, and one that only
        // lacks an optional key.
        QJsonArray array{storedElement(), storedElement("kind", R"("File")"), QJsonValue(3), storedElement("pinOrder", "")};
        const auto readings = ShelfItem::decodeList(QJsonDocument(array).toJson(), readingTime);
        QVERIFY(readings);
        // Refused elements keep their place in the result, so index and position in the stored
        // array stay the same.
        QCOMPARE(readings->size(), 4);
        QVERIFY(readings->at(0).item);
        QCOMPARE(readings->at(1).refusal, QStringLiteral(R"("kind" is not a shelf item kind)"));
        QCOMPARE(readings->at(2).refusal, QStringLiteral("the element is not a JSON object"));
        QVERIFY(readings->at(3).item);
        QCOMPARE(readings->at(3).item->pinOrder, std::nullopt);

        // An empty array is a valid list with nothing in it. An object, broken JSON and empty text
        // are no list, and give no result rather than an empty one.
        QCOMPARE(ShelfItem::decodeList("[]", readingTime), QList<ShelfItemReading>());
        QCOMPARE(ShelfItem::decodeList(R"({"id":1})", readingTime), std::nullopt);
        QCOMPARE(ShelfItem::decodeList("[{", readingTime), std::nullopt);
        QCOMPARE(ShelfItem::decodeList(QByteArray(), readingTime), std::nullopt);
    }

    void brokenTextIsNotWritten()
    {
        ShelfItem item = fileItem();
        // Half of a surrogate pair is no character and has no valid UTF-8 form.
        item.title = QString(QChar(0xd800));
        // One such item stops the whole list from being written, although the first is sound.
        // Reading is different: there a bad element costs only itself.
        QCOMPARE(ShelfItem::encodeList({fileItem(), item}), std::nullopt);
    }

    void scriptsReadTheItem()
    {
        QJSEngine engine;
        ShelfItem bare = fileItem();
        bare.pinOrder.reset();
        const QJSValue item = engine.toScriptValue(bare);
        QCOMPARE(item.property("id").toString(), QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(item.property("kind").toString(), QStringLiteral("file"));
        QCOMPARE(item.property("availability").toString(), QStringLiteral("missing"));
        QVERIFY(item.property("createdAt").isDate());
        // An unset optional reaches scripts as undefined and not as null, which a strict
        // comparison in a script tells apart.
        QVERIFY(item.property("pinOrder").isUndefined());
        QCOMPARE(engine.toScriptValue(fileItem()).property("pinOrder").toInt(), -3);
    }

    void equalityAndHashing()
    {
        QCOMPARE(fileItem(), fileItem());
        // Equal items must hash alike. Nothing is checked about the hashes of different items,
        // since those may collide.
        QCOMPARE(qHash(fileItem()), qHash(fileItem()));
        ShelfItem other = fileItem();
        // Only the bookmark differs, so equality has to look at its bytes as well as at the id.
        other.bookmarkData = QByteArray();
        QVERIFY(!(other == fileItem()));

        const CalendarEventSummary event{QStringLiteral("e1"), QStringLiteral("Standup"), readingTime, readingTime.addSecs(900), false};
        CalendarEventSummary allDay = event;
        // The copy differs in this one flag while its times stay the same.
        allDay.isAllDay = true;
        QCOMPARE(event, (CalendarEventSummary{QStringLiteral("e1"), QStringLiteral("Standup"), readingTime, readingTime.addSecs(900), false}));
        QVERIFY(!(event == allDay));
    }
};

// The guiless main makes a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(ShelfRecordsTest)

#include "ShelfRecordsTest.moc"
