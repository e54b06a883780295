// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentFixture.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "TToken.h"
#include "TavikModule.h"

#include "ModuleIDs.h"

#include <QTest>

// Pins down the module catalogue: its descriptors and their order, the lookups by id and section,
// and the set functions that resolve, enable and disable modules by what they require. The
// table-driven tests pair a slot ending in _data with the slot it is named after, which Qt Test
// runs once per row. Sets of ids travel through those rows as QVariant, which is why the set type
// is declared as a metatype. One test also builds a whole environment, to check that the real
// modules line up with the catalogue.
Q_DECLARE_METATYPE(QSet<ModuleID>)

namespace
{
// Taken from the catalogue's own id list rather than spelled out, so rows built on it follow the
// catalogue when a module is added.
QSet<ModuleID> allNine()
{
    const auto &list = ModuleCatalog::ids();
    return QSet<ModuleID>(list.begin(), list.end());
}

// Keeps the order of the list, so comparing the result checks order as well as membership, and a
// failure prints readable ids.
QStringList rawIDs(const QList<const ModuleDescriptor *> &descriptors)
{
    QStringList raw;
    for (const ModuleDescriptor *descriptor : descriptors)
        raw << descriptor->id.rawValue;
    return raw;
}
} // namespace

class ModuleCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void descriptorsInCatalogueOrder()
    {
        // The rows below fill this by position, so a new field has to be added at the same place
        // in each row. An empty section means that no app section belongs to the module.
        struct Expected {
            const char *id, *title, *jobLine, *symbol, *hue;
            QSet<ModuleID> required;
            std::optional<AppSection> section;
        };
        // Row order is part of the check, because rows and descriptors are compared index by
        // index. The last three rows are the ones that require vesk.
        const QList<Expected> expected{
            {"windowManagement", "Window Management", "Snap windows from the keyboard", "rectangle.3.group", "blue", {}, AppSection::windows},
            {"windowSwitcher", "Alt-Tab Window Switching", "Alt-Tab through real windows", "rectangle.stack", "violet", {}, std::nullopt},
            {"clipboardHistory", "Encrypted Clipboard", "Search encrypted clipboard history", "clipboard", "teal", {}, AppSection::clipboard},
            {"workspaces", "Workspaces & Profiles", "Restore apps, files, and layouts", "square.stack.3d.up", "magenta", {}, AppSection::workspaces},
            {"shelf", "Tavikly Shelf", "Park files until they have a home", "tray.full", "amber", {}, AppSection::shelf},
            {"vesk", "Tavikly Notch", "Utilities live in the notch", "capsule.tophalf.filled", "graphite", {}, std::nullopt},
            {"media", "Media Controls", "Now playing in the notch", "play.circle", "graphite", moduleIDs({"vesk"}), std::nullopt},
            {"calendar", "Calendar", "Upcoming events in the notch", "calendar", "graphite", moduleIDs({"vesk"}), std::nullopt},
            {"cameraMirror", "Camera Mirror", "Camera preview when you need it", "camera", "graphite", moduleIDs({"vesk"}), std::nullopt},
        };
        const auto &descriptors = ModuleCatalog::descriptors();
        // Must come before the loop: QCOMPARE leaves the function on a mismatch, so at(i) can't
        // run past the end of a shorter list.
        QCOMPARE(descriptors.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const ModuleDescriptor &d = *descriptors.at(i);
            QCOMPARE(d.id.rawValue, QString::fromUtf8(expected[i].id));
            QCOMPARE(d.title, QString::fromUtf8(expected[i].title));
            QCOMPARE(d.jobLine, QString::fromUtf8(expected[i].jobLine));
            QCOMPARE(d.systemImage, QString::fromUtf8(expected[i].symbol));
            // Guards the dereference on the next line, since a failed QVERIFY returns at once.
            QVERIFY(d.hue);
            QCOMPARE(d.hue->id, QString::fromUtf8(expected[i].hue));
            QCOMPARE(d.requiredModules, expected[i].required);
            QCOMPARE(d.section, expected[i].section);
            QVERIFY(!d.summary.isEmpty());
            // ids() and descriptors() have to stay parallel: the same index names the same module
            // in both.
            QCOMPARE(ModuleCatalog::ids().at(i), d.id);
        }
        // The loop only asks for a summary that isn't empty; the exact wording is pinned for the
        // first two modules.
        QCOMPARE(descriptors.first()->summary, QStringLiteral("Arrange focused windows with keyboard shortcuts and multi-display layouts."));
        QCOMPARE(descriptors.at(1)->summary, QStringLiteral("Switch between real windows with the Alt+Tab shortcut and optional snapshots."));

        // The packages make their modules in the same order, each answering with its type's descriptor.
        EnvironmentFixture fixture;
        fixture.make();
        const auto &modules = fixture.environment->modules().modules();
        // The module container counts in size_t and QCOMPARE wants the same type on both sides,
        // hence the cast here and the one to qsizetype for the QList below.
        QCOMPARE(modules.size(), size_t(9));
        // Addresses are compared, not contents, so a module that returned its own equal copy of
        // the descriptor would fail.
        for (size_t i = 0; i < modules.size(); ++i)
            QCOMPARE(&modules[i]->descriptor(), descriptors.at(qsizetype(i)));
    }

    void lookUps()
    {
        // Ids match case-sensitively, and the old id mediaCalendar isn't found here; translating
        // it is left to legacyModuleIDs.
        QVERIFY(ModuleCatalog::descriptor(ModuleID("calendar")));
        QVERIFY(!ModuleCatalog::descriptor(ModuleID("Calendar")));
        QVERIFY(!ModuleCatalog::descriptor(ModuleID("mediaCalendar")));

        QCOMPARE(ModuleCatalog::moduleID(AppSection::windows), std::optional(ModuleID("windowManagement")));
        QCOMPARE(ModuleCatalog::moduleID(AppSection::clipboard), std::optional(ModuleID("clipboardHistory")));
        QCOMPARE(ModuleCatalog::moduleID(AppSection::workspaces), std::optional(ModuleID("workspaces")));
        QCOMPARE(ModuleCatalog::moduleID(AppSection::shelf), std::optional(ModuleID("shelf")));
        // These sections belong to no module, so the lookup answers with an empty optional.
        for (AppSection section : {AppSection::dashboard, AppSection::permissions, AppSection::settings})
            QCOMPARE(ModuleCatalog::moduleID(section), std::nullopt);

        // Dependents come back in catalogue order, and a module that nothing requires gives an
        // empty list.
        QCOMPARE(rawIDs(ModuleCatalog::dependents(ModuleID("vesk"))), QStringList({"media", "calendar", "cameraMirror"}));
        QVERIFY(ModuleCatalog::dependents(ModuleID("media")).isEmpty());
        // Roots are the descriptors without requirements: nine modules less the three that need
        // vesk leaves six.
        QCOMPARE(rawIDs(ModuleCatalog::rootDescriptors()),
                 QStringList({"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk"}));
        // The selection holds vesk next to media; without it, resolution would drop media again.
        QCOMPARE(ModuleCatalog::onboardingSelection(), moduleIDs({"windowManagement", "clipboardHistory", "shelf", "vesk", "media"}));
    }

    void resolution_data()
    {
        // Column names and types have to match the QFETCH calls in resolution().
        QTest::addColumn<QSet<ModuleID>>("selection");
        QTest::addColumn<QSet<ModuleID>>("resolved");
        QTest::newRow("empty") << QSet<ModuleID>() << QSet<ModuleID>();
        // Resolving takes away and never adds: media without vesk is dropped, rather than vesk
        // being pulled in. Enabling does the opposite.
        QTest::newRow("dependent alone") << moduleIDs({"media"}) << QSet<ModuleID>();
        QTest::newRow("dependent with root") << moduleIDs({"media", "vesk"}) << moduleIDs({"media", "vesk"});
        QTest::newRow("unknown dropped") << moduleIDs({"vesk", "calendar", "spotlight"}) << moduleIDs({"vesk", "calendar"});
        QTest::newRow("all") << allNine() << allNine();
        // Eight ids go in; media, calendar and cameraMirror fall for want of vesk, which leaves
        // five.
        QTest::newRow("all but vesk") << (allNine() - moduleIDs({"vesk"})) << moduleIDs({"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf"});
    }

    void resolution()
    {
        QFETCH(QSet<ModuleID>, selection);
        QFETCH(QSet<ModuleID>, resolved);
        QCOMPARE(ModuleCatalog::resolveEnabledModules(selection), resolved);
    }

    void transitiveResolution()
    {
        // A chain a ← b ← c: without a, both b and c go, b in the first pass and c in a later one.
        ModuleDescriptor a, b, c;
        a.id = ModuleID("a");
        b.id = ModuleID("b");
        b.requiredModules = moduleIDs({"a"});
        c.id = ModuleID("c");
        c.requiredModules = moduleIDs({"b"});
        // Dependents are listed first, so c is looked at while b is still selected. A resolver
        // that made one pass in this order would wrongly keep c.
        QCOMPARE(ModuleCatalog::resolveEnabledModules(moduleIDs({"b", "c"}), {&c, &b, &a}), QSet<ModuleID>());
        // The counterpart: with a selected the whole chain holds, so the empty result above comes
        // from the missing root and not from the custom descriptor list.
        QCOMPARE(ModuleCatalog::resolveEnabledModules(moduleIDs({"a", "b", "c"}), {&c, &b, &a}), moduleIDs({"a", "b", "c"}));
    }

    void enablingAndDisabling_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSet<ModuleID>>("before");
        QTest::addColumn<QSet<ModuleID>>("after");
        // Enabling brings the requirement along: an empty set becomes cameraMirror and vesk.
        QTest::newRow("enable dependent adds root") << true << "cameraMirror" << QSet<ModuleID>() << moduleIDs({"cameraMirror", "vesk"});
        // The set starts with media but no vesk, and stays that way: enabling adds what the new id
        // needs and doesn't repair the rest.
        QTest::newRow("enable root alone") << true << "shelf" << moduleIDs({"media"}) << moduleIDs({"media", "shelf"});
        // Unknown ids are kept at this stage; resolveEnabledModules is what filters them out, as
        // its "unknown dropped" row shows.
        QTest::newRow("enable unknown id") << true << "spotlight" << QSet<ModuleID>() << moduleIDs({"spotlight"});
        // Nine less vesk and its three dependents leaves five.
        QTest::newRow("disable root drops dependents") << false << "vesk" << allNine()
                                                      << moduleIDs({"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf"});
        // Disabling works towards dependents only: vesk stays on although media, which needed it,
        // goes.
        QTest::newRow("disable dependent only") << false << "media" << moduleIDs({"vesk", "media", "calendar"}) << moduleIDs({"vesk", "calendar"});
        QTest::newRow("disable absent") << false << "shelf" << moduleIDs({"vesk"}) << moduleIDs({"vesk"});
    }

    void enablingAndDisabling()
    {
        QFETCH(bool, enable);
        QFETCH(QString, id);
        QFETCH(QSet<ModuleID>, before);
        QFETCH(QSet<ModuleID>, after);
        // Both directions share one table, and the enable column picks the function. Both return
        // the new set, which is compared with the row's result.
        QCOMPARE(enable ? ModuleCatalog::enabling(ModuleID(id), before) : ModuleCatalog::disabling(ModuleID(id), before), after);
    }

    void legacyIDs_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("mapped");
        // One old id expands to two in its own place, and the unknown spotlight is dropped, so
        // three stored names still give three ids, in stored order.
        QTest::newRow("media calendar split") << QStringList{"mediaCalendar", "shelf", "spotlight"} << QStringList{"media", "calendar", "shelf"};
        QTest::newRow("kept as written") << QStringList{"windowManagement", "vesk"} << QStringList{"windowManagement", "vesk"};
        QTest::newRow("nothing known") << QStringList{"Shelf", ""} << QStringList{};
    }

    void legacyIDs()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, mapped);
        QStringList raw;
        // Collected into a list rather than a set, so the order of the mapped ids is checked too.
        for (const ModuleID &id : ModuleCatalog::legacyModuleIDs(stored))
            raw << id.rawValue;
        QCOMPARE(raw, mapped);
    }
};

QTEST_GUILESS_MAIN(ModuleCatalogTest)
#include "ModuleCatalogTest.moc"
