// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleToggleListModel.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "TToken.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(AppearancePreference)

namespace {

QStringList ids(const QList<ModuleToggleRow *> &rows)
{
    QStringList result;
    for (const ModuleToggleRow *row : rows)
        result.append(row->moduleId());
    return result;
}

// The list with an owner that assigns every edit, as a two-way binding would.
const char *const ownedList = R"(
    Rectangle { color: TToken.surface
        property var modules: %1
        property var edits: []
        property bool accepts: true
        Flickable { anchors.fill: parent; contentHeight: list.implicitHeight + 32
            ModuleToggleList { id: list; objectName: "list"; x: 16; y: 16; width: parent.width - 32
                identifierPrefix: "%2"
                enabledModules: modules
                onEnabledModulesEdited: (edited) => { edits.push(edited); if (accepts) modules = edited } } }
    })";

} // namespace

class ModuleToggleListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsFollowTheCatalogue();
    void edits_data();
    void edits();
    void rowsShowTheAssignedSetOnly();
    void listInTheView_data();
    void listInTheView();
    void switchingRowsEditsTheOwnersSet();
};

void ModuleToggleListTest::cardsFollowTheCatalogue()
{
    ModuleToggleListModel model;
    QStringList roots;
    for (const ModuleToggleCard *card : model.cards())
        roots.append(card->root()->moduleId());
    QCOMPARE(roots, (QStringList{"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk"}));
    const ModuleToggleCard *notch = model.cards().last();
    QCOMPARE(ids(notch->dependents()), (QStringList{"media", "calendar", "cameraMirror"}));
    for (const ModuleToggleRow *row : notch->dependents())
        QCOMPARE(row->hue(), QStringLiteral("graphite"));
    for (const ModuleToggleCard *card : model.cards().first(5))
        QVERIFY(card->dependents().isEmpty());
}

void ModuleToggleListTest::edits_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("notch off takes its dependents")
        << QStringList{"windowManagement", "vesk", "media", "calendar", "cameraMirror"} << "vesk" << false
        << QStringList{"windowManagement"};
    QTest::newRow("notch on brings back only itself")
        << QStringList{"shelf"} << "vesk" << true << QStringList{"shelf", "vesk"};
    QTest::newRow("dependent on brings its root") << QStringList{} << "calendar" << true << QStringList{"vesk", "calendar"};
    QTest::newRow("dependent off keeps the root")
        << QStringList{"vesk", "media", "calendar"} << "media" << false << QStringList{"vesk", "calendar"};
    QTest::newRow("root without dependents") << QStringList{"clipboardHistory"} << "clipboardHistory" << false << QStringList{};
    QTest::newRow("unknown ids pass through")
        << QStringList{"legacyThing", "shelf"} << "workspaces" << true << QStringList{"workspaces", "shelf", "legacyThing"};
}

void ModuleToggleListTest::edits()
{
    QFETCH(QStringList, before);
    QFETCH(QString, module);
    QFETCH(bool, on);
    QFETCH(QStringList, after);
    ModuleToggleListModel model;
    model.setEnabledModuleNames(before);
    QSignalSpy edited(&model, &ModuleToggleListModel::enabledModulesEdited);
    QSignalSpy changed(&model, &ModuleToggleListModel::enabledModulesChanged);
    model.setModuleEnabled(module, on);
    // One write of the whole new set; the model itself waits for the owner to assign it.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toStringList(), after);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.enabledModuleNames(), ModuleToggleListModel::names([&] {
                 QSet<ModuleID> set;
                 for (const QString &id : before)
                     set.insert(ModuleID(id));
                 return set;
             }()));
}

void ModuleToggleListTest::rowsShowTheAssignedSetOnly()
{
    ModuleToggleListModel model;
    ModuleToggleCard *notch = model.cards().last();
    QSignalSpy shows(notch, &ModuleToggleCard::showsDependentsChanged);
    // A dependent in the set while its root is off: the card still shows the root alone.
    model.setEnabledModuleNames({"calendar"});
    QVERIFY(!notch->root()->isOn());
    QVERIFY(!notch->showsDependents());
    QVERIFY(notch->dependents().at(1)->isOn());
    model.setEnabledModuleNames({"vesk"});
    QVERIFY(notch->showsDependents());
    QCOMPARE(shows.count(), 1);
    QVERIFY(!notch->dependents().at(1)->isOn());
    // A root without dependents never shows any, on or off.
    model.setEnabledModuleNames({"shelf"});
    QVERIFY(model.cards().at(4)->root()->isOn());
    QVERIFY(!model.cards().at(4)->showsDependents());
}

void ModuleToggleListTest::listInTheView_data()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::newRow("light") << AppearancePreference::light;
    QTest::newRow("dark") << AppearancePreference::dark;
}

void ModuleToggleListTest::listInTheView()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = preference == AppearancePreference::dark ? ColorScheme::dark : ColorScheme::light;
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(QString::fromLatin1(ownedList)
                             .arg(QStringLiteral(R"(["windowManagement", "clipboardHistory", "vesk", "media"])"),
                                  QStringLiteral("settings-feature")),
                         QSize(560, 1180)));
    const QImage image = harness.grabAndSave(QStringLiteral("ModuleToggleList"));

    const QStringList visible{"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk",
                              "media", "calendar", "cameraMirror"};
    for (const QString &id : visible) {
        QQuickItem *row = findItem(harness.root(), QStringLiteral("settings-feature-") + id);
        QVERIFY2(row && row->isVisible(), qPrintable(id));
        QCOMPARE(QQmlProperty(row, QStringLiteral("Accessible.name"), qmlContext(row)).read().toString(), row->objectName());
    }
    // Dependent rows sit 28 further in than the root row, under a divider inset by 16.
    QQuickItem *notch = findItem(harness.root(), QStringLiteral("settings-feature-vesk"));
    QQuickItem *media = findItem(harness.root(), QStringLiteral("settings-feature-media"));
    QCOMPARE(media->mapToScene({0, 0}).x() - notch->mapToScene({0, 0}).x(), 28.0);
    QVERIFY(media->mapToScene({0, 0}).y() > notch->mapToScene({0, notch->height()}).y());

    // The notch card is tinted with its own hue's highlight; the media row's tile with graphite's.
    QQuickItem *mediaTile = media->findChild<QQuickItem *>(QStringLiteral("toggleRowTile"));
    const QColor tileBottom = QmlHarness::pixel(image, mediaTile, {17, 32});
    QVERIFY2(sameColor(tileBottom, THue::graphite().highlight.color(scheme), 6), qPrintable(tileBottom.name()));
    QQuickItem *notchSwitch = notch->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"));
    QCOMPARE(notchSwitch->property("checked").toBool(), true);
    QCOMPARE(findItem(harness.root(), QStringLiteral("settings-feature-calendar"))->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"))->property("checked").toBool(), false);
}

void ModuleToggleListTest::switchingRowsEditsTheOwnersSet()
{
    QmlHarness harness;
    harness.desktop().setAnimationsEnabled(false);
    QVERIFY(harness.load(QString::fromLatin1(ownedList).arg(QStringLiteral(R"(["vesk", "media", "calendar"])"), QStringLiteral("feature")),
                         QSize(560, 1180)));
    auto click = [&](const QString &identifier) {
        QQuickItem *row = findItem(harness.root(), identifier);
        QVERIFY2(row && row->isVisible(), qPrintable(identifier));
        QQuickItem *toggle = row->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, toggle->mapToScene({18, 10}).toPoint());
    };
    auto visibleRow = [&](const QString &identifier) {
        QQuickItem *row = findItem(harness.root(), identifier);
        return row && row->isVisible();
    };
    auto lastEdit = [&] {
        const QVariantList edits = harness.root()->property("edits").toList();
        return edits.isEmpty() ? QStringList{QStringLiteral("(no edit)")} : edits.last().toStringList();
    };

    // Turning a dependent off keeps the root.
    click(QStringLiteral("feature-media"));
    QCOMPARE(lastEdit(), (QStringList{"vesk", "calendar"}));
    // Turning the root off removes it and its dependents in one write, and hides them.
    click(QStringLiteral("feature-vesk"));
    QCOMPARE(lastEdit(), QStringList{});
    QVERIFY(!visibleRow(QStringLiteral("feature-calendar")));
    // The divider sits in the card, beside the root row.
    QVERIFY(!findItem(findItem(harness.root(), QStringLiteral("feature-vesk"))->parentItem(), QStringLiteral("dependentsDivider"))->isVisible());
    // Back on: the dependents show again, all off.
    click(QStringLiteral("feature-vesk"));
    QCOMPARE(lastEdit(), QStringList{"vesk"});
    QVERIFY(visibleRow(QStringLiteral("feature-calendar")));
    QCOMPARE(findItem(harness.root(), QStringLiteral("feature-calendar"))->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"))->property("checked").toBool(), false);
    // Turning a dependent on.
    click(QStringLiteral("feature-cameraMirror"));
    QCOMPARE(lastEdit(), (QStringList{"vesk", "cameraMirror"}));
    QCOMPARE(harness.root()->property("edits").toList().size(), 4);

    // An owner that does not take the edit keeps the switches where they were.
    harness.root()->setProperty("modules", QStringList{"shelf"});
    harness.root()->setProperty("accepts", false);
    click(QStringLiteral("feature-shelf"));
    QCOMPARE(lastEdit(), QStringList{});
    QCOMPARE(findItem(harness.root(), QStringLiteral("feature-shelf"))->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"))->property("checked").toBool(), true);
}

QTEST_MAIN(ModuleToggleListTest)
#include "ModuleToggleListTest.moc"
