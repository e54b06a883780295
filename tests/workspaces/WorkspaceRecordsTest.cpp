// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceLaunchResult.h"
#include "WorkspaceRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(NormalizedRect)

namespace
{
const QUuid entryID = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));

WorkspaceEntry entry(const std::optional<QByteArray> &bookmark = std::nullopt)
{
    return {entryID, WorkspaceEntryKind::folder, QStringLiteral("Projects"), QStringLiteral("/home/u/Projects"), bookmark};
}

WindowPlacement placement(NormalizedRect frame = {0.0, 0.5, 0.5, 0.5})
{
    return {QUuid::createUuid(), QStringLiteral("org.mozilla.firefox"), QStringLiteral("Inbox — Mail"), 4294967295u, frame};
}

std::shared_ptr<WorkspaceRecord> record(const QByteArray &entriesData, const QByteArray &placementsData = QByteArray())
{
    const QDateTime then = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return std::make_shared<WorkspaceRecord>(QUuid::createUuid(), QStringLiteral("W"), then, then, entriesData, placementsData);
}

//! The valid entry object as JSON text, with \a key replaced by \a replacement (or removed when empty).
QByteArray entryJson(const QString &key = QString(), const QByteArray &replacement = QByteArray())
{
    QByteArray json = R"([{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"file","displayName":"a.txt","value":"\/home\/u\/a.txt","bookmarkData":"AQID"}])";
    if (!key.isEmpty()) {
        QJsonArray array = QJsonDocument::fromJson(json).array();
        QJsonObject object = array.first().toObject();
        object.remove(key);
        json = QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
        if (!replacement.isEmpty())
            json.replace("{", "{\"" + key.toUtf8() + "\":" + replacement + ",");
    }
    return json;
}
} // namespace

class WorkspaceRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesAreWrittenInTheStoredForm()
    {
        auto workspace = record(QByteArray());
        workspace->setEntries({entry(QByteArrayLiteral("\x01\x02\x03")), entry()});
        const QByteArray json = workspace->entriesData();
        QVERIFY(!json.contains('\n') && !json.contains(": "));
        const QJsonArray array = QJsonDocument::fromJson(json).array();
        QCOMPARE(array.size(), 2);
        const QJsonObject first = array.at(0).toObject();
        QCOMPARE(first.keys(), (QStringList{"bookmarkData", "displayName", "id", "kind", "value"}));
        QCOMPARE(first.value("id").toString(), QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(first.value("kind").toString(), QStringLiteral("folder"));
        QCOMPARE(first.value("bookmarkData").toString(), QStringLiteral("AQID"));
        QCOMPARE(first.value("value").toString(), QStringLiteral("/home/u/Projects"));
        // No bookmark, no key.
        QCOMPARE(array.at(1).toObject().keys(), (QStringList{"displayName", "id", "kind", "value"}));
        QCOMPARE(workspace->entries(), (QList<WorkspaceEntry>{entry(QByteArrayLiteral("\x01\x02\x03")), entry()}));
    }

    void entriesAreRead()
    {
        const auto entries = record(entryJson())->entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().id, entryID);
        QCOMPARE(entries.first().kind, WorkspaceEntryKind::file);
        QCOMPARE(entries.first().value, QStringLiteral("/home/u/a.txt"));
        QCOMPARE(entries.first().bookmarkData, QByteArrayLiteral("\x01\x02\x03"));

        // Lower-case ids, unknown keys and a null bookmark are fine.
        const QByteArray relaxed = R"([{"extra":[1],"value":"https://example.org","kind":"website","displayName":"example.org",)"
                                   R"("bookmarkData":null,"id":"6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"}])";
        const auto read = record(relaxed)->entries();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().id, entryID);
        QCOMPARE(read.first().bookmarkData, std::nullopt);
        QCOMPARE(record(entryJson(QStringLiteral("bookmarkData")))->entries().first().bookmarkData, std::nullopt);
    }

    void unreadableEntriesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty bytes") << QByteArray();
        QTest::newRow("malformed") << QByteArrayLiteral("[{\"id\":");
        QTest::newRow("not an array") << QByteArrayLiteral("{}");
        QTest::newRow("element not an object") << QByteArrayLiteral("[1]");
        QTest::newRow("unknown kind") << entryJson(QStringLiteral("kind"), "\"Application\"");
        QTest::newRow("no displayName") << entryJson(QStringLiteral("displayName"));
        QTest::newRow("no value") << entryJson(QStringLiteral("value"));
        QTest::newRow("no id") << entryJson(QStringLiteral("id"));
        QTest::newRow("id with braces") << entryJson(QStringLiteral("id"), "\"{6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b}\"");
        QTest::newRow("id not a uuid") << entryJson(QStringLiteral("id"), "\"workspace-1\"");
        QTest::newRow("displayName a number") << entryJson(QStringLiteral("displayName"), "3");
        QTest::newRow("bookmark not Base64") << entryJson(QStringLiteral("bookmarkData"), "\"**\"");
        QTest::newRow("bookmark a number") << entryJson(QStringLiteral("bookmarkData"), "12");
        // One bad entry empties the whole list.
        QByteArray mixed = entryJson();
        mixed.chop(1);
        mixed += R"(,{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"app","displayName":"x","value":"y"}])";
        QTest::newRow("one bad of two") << mixed;
    }

    void unreadableEntriesReadAsEmpty()
    {
        QFETCH(QByteArray, json);
        auto workspace = record(json, json);
        QVERIFY(workspace->entries().isEmpty());
        QVERIFY(workspace->placements().isEmpty());
        // The next write replaces the bytes.
        workspace->setEntries({entry()});
        QCOMPARE(workspace->entries(), QList<WorkspaceEntry>{entry()});
    }

    void placementsRoundTrip_data()
    {
        QTest::addColumn<NormalizedRect>("frame");
        QTest::newRow("inside") << NormalizedRect{0.0, 0.5, 0.5, 0.5};
        QTest::newRow("hanging off") << NormalizedRect{-0.25, 1.1, 0.75, 0.3333333333333333};
        QTest::newRow("tiny") << NormalizedRect{1e-300, 0.1, 0.2, 5e-324};
    }

    void placementsRoundTrip()
    {
        QFETCH(NormalizedRect, frame);
        auto workspace = record(QByteArray());
        const QList<WindowPlacement> placements{placement(frame), placement()};
        workspace->setPlacements(placements);
        QCOMPARE(workspace->placements(), placements);
        const QJsonObject object = QJsonDocument::fromJson(workspace->placementsData()).array().first().toObject();
        QCOMPARE(object.keys(), (QStringList{"bundleIdentifier", "displayID", "id", "normalizedFrame", "titleHint"}));
        QCOMPARE(object.value("normalizedFrame").toObject().keys(), (QStringList{"height", "width", "x", "y"}));
        QCOMPARE(object.value("displayID").toDouble(), 4294967295.0);
        QCOMPARE(object.value("id").toString(), object.value("id").toString().toUpper());
    }

    void unreadablePlacementsReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray frame = R"("normalizedFrame":{"x":0,"y":0,"width":1,"height":1})";
        auto with = [&](const QByteArray &display, const QByteArray &frameJson) {
            return R"([{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","bundleIdentifier":"b","titleHint":"t","displayID":)" + display + ","
                + frameJson + "}]";
        };
        QVERIFY(!WindowPlacement::decodeList(with("1", frame)).value().isEmpty());
        QTest::newRow("negative display") << with("-1", frame);
        QTest::newRow("display too large") << with("4294967296", frame);
        QTest::newRow("fractional display") << with("1.5", frame);
        QTest::newRow("display as text") << with("\"1\"", frame);
        QTest::newRow("frame without height") << with("1", R"("normalizedFrame":{"x":0,"y":0,"width":1})");
        QTest::newRow("frame with text") << with("1", R"("normalizedFrame":{"x":"0","y":0,"width":1,"height":1})");
        QTest::newRow("no titleHint") << QByteArray(with("1", frame)).replace(R"("titleHint":"t",)", "");
    }

    void unreadablePlacementsReadAsEmpty()
    {
        QFETCH(QByteArray, json);
        QVERIFY(record(QByteArray(), json)->placements().isEmpty());
    }

    void encodingFailuresStoreEmptyBytes()
    {
        auto workspace = record(entryJson(), R"([])");
        workspace->setPlacements({placement({std::nan(""), 0, 1, 1})});
        QCOMPARE(workspace->placementsData(), QByteArray());
        QVERIFY(workspace->placements().isEmpty());
        workspace->setPlacements({placement({0, std::numeric_limits<double>::infinity(), 1, 1})});
        QCOMPARE(workspace->placementsData(), QByteArray());

        WorkspaceEntry broken = entry();
        broken.displayName = QString(QChar(0xD800)); // a lone surrogate cannot be written as UTF-8
        workspace->setEntries({broken});
        QCOMPARE(workspace->entriesData(), QByteArray());
        QVERIFY(workspace->entries().isEmpty());
    }

    void everyListWriteMovesUpdatedAt()
    {
        auto workspace = record(entryJson(), R"([])");
        const QDateTime createdAt = workspace->createdAt();
        QSignalSpy changed(workspace.get(), &PersistentModel::changed);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        workspace->setEntries(workspace->entries());
        QVERIFY(workspace->updatedAt() >= before);
        QVERIFY(workspace->updatedAt() <= QDateTime::currentDateTimeUtc());
        QCOMPARE(workspace->createdAt(), createdAt);
        QCOMPARE(changed.count(), 1);

        workspace->setUpdatedAt(createdAt);
        workspace->setPlacements({});
        QVERIFY(workspace->updatedAt() >= before);
        QCOMPARE(workspace->placementsData(), QByteArrayLiteral("[]"));
    }

    void makeAppliesTheCreationRules_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Deep Work") << QStringLiteral("Deep Work");
        QTest::newRow("trimmed") << QStringLiteral(" \n Deep Work\t\n") << QStringLiteral("Deep Work");
        QTest::newRow("blank") << QStringLiteral(" \n\t ") << QStringLiteral("Untitled Workspace");
        QTest::newRow("empty") << QString() << QStringLiteral("Untitled Workspace");
    }

    void makeAppliesTheCreationRules()
    {
        QFETCH(QString, requested);
        QFETCH(QString, name);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        auto first = WorkspaceRecord::make(requested, {entry()});
        auto second = WorkspaceRecord::make(requested);
        QCOMPARE(first->name(), name);
        QVERIFY(first->id() != second->id());
        QVERIFY(!first->id().isNull());
        QVERIFY(first->createdAt() >= before && first->updatedAt() >= first->createdAt());
        QCOMPARE(first->entries(), QList<WorkspaceEntry>{entry()});
        QCOMPARE(second->entriesData(), QByteArrayLiteral("[]"));
        QCOMPARE(second->placementsData(), QByteArrayLiteral("[]"));
    }

    void launchResultComparesByValue()
    {
        const WorkspaceLaunchResult result{2, 1, {QStringLiteral("Could not open a.txt.")}};
        QCOMPARE(result, (WorkspaceLaunchResult{2, 1, {QStringLiteral("Could not open a.txt.")}}));
        QVERIFY(result != WorkspaceLaunchResult{});
    }
};

QTEST_GUILESS_MAIN(WorkspaceRecordsTest)
#include "WorkspaceRecordsTest.moc"
