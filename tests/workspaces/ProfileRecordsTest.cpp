// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawEnumTesting.h"
#include "TavikProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace
{
const QUuid profileID = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
const QUuid workspaceID = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));

TavikProfile profile(std::optional<QUuid> workspace = workspaceID)
{
    return {profileID, QStringLiteral("Deep Work"), workspace, {ModuleID("vesk"), ModuleID("windowManagement"), ModuleID("clipboard")},
            ProfileTrigger::displayConnected};
}

QJsonObject storedProfile()
{
    return QJsonDocument::fromJson(R"({"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","name":"Deep Work",)"
                                   R"("workspaceID":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",)"
                                   R"("enabledModules":["windowManagement","clipboard","vesk"],"trigger":"displayConnected"})")
        .object();
}
} // namespace

class ProfileRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void triggerRawValues()
    {
        RawEnumTesting::checkRawValues<ProfileTrigger>({"manual", "displayConnected", "launchAtLogin"});
        QVERIFY(!fromRawValue<ProfileTrigger>(u"launchatlogin"));
    }

    void writtenForm()
    {
        const QJsonObject json = profile().toJson();
        QCOMPARE(json.keys(), (QStringList{"enabledModules", "id", "name", "trigger", "workspaceID"}));
        QCOMPARE(json.value("id").toString(), QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(json.value("workspaceID").toString(), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
        QCOMPARE(json.value("enabledModules").toArray(), (QJsonArray{"clipboard", "vesk", "windowManagement"}));
        QCOMPARE(json.value("trigger").toString(), QStringLiteral("displayConnected"));
        QCOMPARE(profile(std::nullopt).toJson().keys(), (QStringList{"enabledModules", "id", "name", "trigger"}));

        QCOMPARE(TavikProfile::fromJson(profile().toJson()), profile());
        QCOMPARE(TavikProfile::fromJson(profile(std::nullopt).toJson()), profile(std::nullopt));
        QCOMPARE(TavikProfile::fromJson(storedProfile()), profile());
        QVERIFY(!TavikProfile::fromJson(QJsonArray{storedProfile()}));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<bool>("read");

        QTest::newRow("no workspace") << "workspaceID" << QByteArray() << true;
        QTest::newRow("null workspace") << "workspaceID" << QByteArray("null") << true;
        QTest::newRow("workspace as a number") << "workspaceID" << QByteArray("5") << false;
        QTest::newRow("workspace not a UUID") << "workspaceID" << QByteArray(R"("nope")") << false;
        QTest::newRow("lower-case id") << "id" << QByteArray(R"("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b")") << true;
        QTest::newRow("no id") << "id" << QByteArray() << false;
        QTest::newRow("no name") << "name" << QByteArray() << false;
        QTest::newRow("null name") << "name" << QByteArray("null") << false;
        QTest::newRow("no modules") << "enabledModules" << QByteArray() << false;
        QTest::newRow("modules as text") << "enabledModules" << QByteArray(R"("vesk")") << false;
        QTest::newRow("a module as a number") << "enabledModules" << QByteArray(R"(["vesk",1])") << false;
        QTest::newRow("no module") << "enabledModules" << QByteArray("[]") << true;
        QTest::newRow("no trigger") << "trigger" << QByteArray() << false;
        QTest::newRow("trigger in capitals") << "trigger" << QByteArray(R"("Manual")") << false;
        QTest::newRow("unknown key") << "extra" << QByteArray("{}") << true;
    }

    void reading()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, read);
        QJsonObject json = storedProfile();
        if (replacement.isEmpty())
            json.remove(key);
        else
            json.insert(key, QJsonDocument::fromJson("[" + replacement + "]").array().first());
        const std::optional<TavikProfile> result = TavikProfile::fromJson(json);
        QCOMPARE(result.has_value(), read);
        if (result && key == QLatin1String("workspaceID"))
            QCOMPARE(result->workspaceID, std::nullopt);
    }

    void repeatedModulesReadOnce()
    {
        QJsonObject json = storedProfile();
        json.insert("enabledModules", QJsonArray{"vesk", "vesk"});
        QCOMPARE(TavikProfile::fromJson(json)->enabledModules, QSet<ModuleID>{ModuleID("vesk")});
    }

    void equalityAndHashing()
    {
        TavikProfile reordered = profile();
        reordered.enabledModules = {ModuleID("clipboard"), ModuleID("windowManagement"), ModuleID("vesk")};
        QCOMPARE(reordered, profile());
        QCOMPARE(qHash(reordered), qHash(profile()));
        QVERIFY(!(profile(std::nullopt) == profile()));
        TavikProfile manual = profile();
        manual.trigger = ProfileTrigger::manual;
        QVERIFY(!(manual == profile()));
    }
};

QTEST_GUILESS_MAIN(ProfileRecordsTest)

#include "ProfileRecordsTest.moc"
