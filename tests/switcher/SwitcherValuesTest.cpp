// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawEnumTesting.h"
#include "SwitcherSessionState.h"
#include "WindowCatalogItem.h"
#include "WindowPreviewKind.h"
#include "WindowSwitcherMode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

// Pins down the values the switcher passes around: the raw names of its enums, the catalogue
// identifier built from a window's identity, and the identity's JSON form. Two sample identities
// feed the tests, one built in code and one read from JSON, which differ only in the accessibility
// identifier. Rows then vary one field at a time, to show which changes alter an id, an equality
// or the success of reading. The declaration here lets a WindowIdentity travel in a test table's
// column.
Q_DECLARE_METATYPE(WindowIdentity)

namespace
{
WindowIdentity notes()
{
    // The fifth value is the accessibility identifier, absent here; storedIdentity has "main" in
    // its place and is otherwise equal.
    return {512, 81, QStringLiteral("com.apple.Safari"), QStringLiteral("Notes"), std::nullopt, 3};
}

QJsonObject storedIdentity()
{
    return QJsonDocument::fromJson(R"({"processIdentifier":512,"windowNumber":81,"bundleIdentifier":"com.apple.Safari",)"
                                   R"("title":"Notes","accessibilityIdentifier":"main","zOrder":3})")
        .object();
}
} // namespace

class SwitcherValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValues()
    {
        RawEnumTesting::checkRawValues<WindowSwitcherMode>({"allWindows", "currentApplication", "currentDisplay", "compactList"});
        RawEnumTesting::checkRawValues<SwitcherSessionState>({"inactive", "cycling", "searching", "committing"});
        QVERIFY(!fromRawValue<WindowPreviewKind>(u"stillthumbnail"));
        // Differs from the listed allWindows only in its first letter, so the lookup has to heed
        // case.
        QVERIFY(!fromRawValue<WindowSwitcherMode>(u"AllWindows"));
    }

    void catalogueIdentifier_data()
    {
        QTest::addColumn<WindowIdentity>("identity");
        QTest::addColumn<QString>("id");

        QTest::newRow("plain") << notes() << "512-81-com.apple.Safari-Notes";
        WindowIdentity untitled = notes();
        untitled.title.clear();
        // The separator is written even before an empty title, so the parts keep their places.
        QTest::newRow("empty title ends in a hyphen") << untitled << "512-81-com.apple.Safari-";
        // A minus sign follows the separator directly: -1, a hyphen, then -81 gives "-1--81".
        QTest::newRow("negative numbers") << WindowIdentity{-1, -81, "b", "t", std::nullopt, 0} << "-1--81-b-t";
        QTest::newRow("largest numbers") << WindowIdentity{std::numeric_limits<qint32>::max(), std::numeric_limits<qint64>::max(), "", "", {}, 0}
                                         << "2147483647-9223372036854775807--";
        // Percent signs and place markers must come through untouched; filling a pattern with
        // chained QString::arg calls would put the title into the bundle's %1.
        QTest::newRow("taken as they are") << WindowIdentity{7, 0, "org.%1-x", "50%-%2 done—ü", std::nullopt, 0} << "7-0-org.%1-x-50%-%2 done—ü";
    }

    void catalogueIdentifier()
    {
        QFETCH(WindowIdentity, identity);
        QFETCH(QString, id);
        WindowCatalogItem item;
        item.identity = identity;
        // The item's own bundle identifier and title do not count.
        item.bundleIdentifier = QStringLiteral("other.bundle");
        item.title = QStringLiteral("Shown title");
        QCOMPARE(item.id(), id);
    }

    void sameIdentifierUnequalIdentities()
    {
        // The id leaves out the z order and the accessibility identifier, while equality counts
        // both. A window that was merely raised therefore keeps its id although its identity
        // compares unequal.
        WindowCatalogItem first;
        first.identity = notes();
        WindowCatalogItem raised = first;
        raised.identity.zOrder = 0;
        WindowCatalogItem named = first;
        named.identity.accessibilityIdentifier = QStringLiteral("main");
        QCOMPARE(raised.id(), first.id());
        QCOMPARE(named.id(), first.id());
        QVERIFY(!(raised.identity == first.identity));
        QVERIFY(!(named.identity == first.identity));
        // An identifier that is present but empty is not the same as none at all.
        WindowIdentity emptyName = notes();
        emptyName.accessibilityIdentifier = QString();
        QVERIFY(!(emptyName == notes()));
        // Equal identities must hash alike, or lookups in a QHash or QSet would miss them.
        QCOMPARE(qHash(notes()), qHash(first.identity));
    }

    void identityCodedForm()
    {
        const QJsonObject json = notes().toJson();
        // An absent accessibility identifier is left out of the object, not written as null.
        QCOMPARE(json.keys(), (QStringList{"bundleIdentifier", "processIdentifier", "title", "windowNumber", "zOrder"}));
        QCOMPARE(WindowIdentity::fromJson(json), notes());

        WindowIdentity named = notes();
        named.accessibilityIdentifier = QStringLiteral("main");
        QCOMPARE(named.toJson().value("accessibilityIdentifier").toString(), QStringLiteral("main"));
        QCOMPARE(WindowIdentity::fromJson(storedIdentity()), named);

        // Goes through JSON text and back at the limits of both integer types. A double is exact
        // only up to 2^53 and would turn 9223372036854775807 into 9223372036854775808, so the
        // numbers must stay integers all the way.
        const WindowIdentity extremes{std::numeric_limits<qint32>::min(), std::numeric_limits<qint64>::min(), "", "", QString(),
                                      std::numeric_limits<qint64>::max()};
        QCOMPARE(WindowIdentity::fromJson(QJsonDocument::fromJson(QJsonDocument(extremes.toJson()).toJson()).object()), extremes);
    }

    void identityReading_data()
    {
        // An empty replacement removes the key; any other is JSON text that takes the value's
        // place, so "null" means present but null.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<bool>("read");

        QTest::newRow("no accessibility identifier") << "accessibilityIdentifier" << QByteArray() << true;
        QTest::newRow("null accessibility identifier") << "accessibilityIdentifier" << QByteArray("null") << true;
        QTest::newRow("accessibility identifier as a number") << "accessibilityIdentifier" << QByteArray("1") << false;
        for (const char *key : {"processIdentifier", "windowNumber", "bundleIdentifier", "title", "zOrder"})
            QTest::addRow("no %s", key) << key << QByteArray() << false;
        QTest::newRow("title as a number") << "title" << QByteArray("1") << false;
        QTest::newRow("bundle as null") << "bundleIdentifier" << QByteArray("null") << false;
        QTest::newRow("process as text") << "processIdentifier" << QByteArray(R"("512")") << false;
        // One past the largest 32-bit value, 2147483647: reading has to fail, not wrap to a
        // negative process.
        QTest::newRow("process past 32 bits") << "processIdentifier" << QByteArray("2147483648") << false;
        QTest::newRow("negative process") << "processIdentifier" << QByteArray("-7") << true;
        QTest::newRow("window number with a fraction") << "windowNumber" << QByteArray("81.5") << false;
        QTest::newRow("z order past 64 bits") << "zOrder" << QByteArray("9223372036854775808") << false;
    }

    void identityReading()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, read);
        QJsonObject json = storedIdentity();
        // A JSON document needs an array or object at its top, so the bare value is wrapped in
        // brackets, parsed and taken out again.
        if (replacement.isEmpty())
            json.remove(key);
        else
            json.insert(key, QJsonDocument::fromJson("[" + replacement + "]").array().first());
        const std::optional<WindowIdentity> identity = WindowIdentity::fromJson(json);
        QCOMPARE(identity.has_value(), read);
        // Of the rows for this key, only the missing and the null one are read, and both must give
        // no identifier, not an empty one.
        if (identity && key == QLatin1String("accessibilityIdentifier"))
            QCOMPARE(identity->accessibilityIdentifier, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SwitcherValuesTest)

#include "SwitcherValuesTest.moc"
