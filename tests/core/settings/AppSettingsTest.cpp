// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "ModuleCatalog.h"
#include "RecordingDefaults.h"

#include "defaults/JsonFileDefaults.h"
#include "defaults/MemoryDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using Assign = std::function<void(AppSettings &)>;
// Checks how AppSettings loads preferences from a defaults store, falls back where a stored value
// does not fit, and writes changes back. A typical test seeds a store, constructs AppSettings over
// it, then compares both the getters and what the store now holds; a second AppSettings over the
// same store plays the next start. Loading writes keys of its own, so tests that count writes
// clear the record after construction. The last tests use a real JSON file in a temporary folder.
// The metatypes let setter calls, raw values and swipe tables travel as columns of the data rows.
Q_DECLARE_METATYPE(Assign)
Q_DECLARE_METATYPE(DefaultsValue)
Q_DECLARE_METATYPE(SwipeActionTable)

namespace
{
ModuleID id(const char *raw)
{
    return ModuleID(raw);
}

// A set, because enabled modules are compared without regard to order. The begin and end iterators
// come from separate calls, so ids() has to return the same container both times.
QSet<ModuleID> allModules()
{
    return QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend());
}

// Starts from the whole catalog and takes names away. Removing a name that is not in the set does
// nothing, so a misspelt one would leave the set complete.
QSet<ModuleID> allModulesBut(std::initializer_list<const char *> excluded)
{
    QSet<ModuleID> modules = allModules();
    for (const char *raw : excluded)
        modules.remove(ModuleID(raw));
    return modules;
}

// Parses stored bytes so that tables compare by content, not by member order or spacing. The value
// must hold a QByteArray, or std::get throws; text that is no JSON object gives an empty object.
QJsonObject json(const DefaultsValue &value)
{
    return QJsonDocument::fromJson(std::get<QByteArray>(value)).object();
}

QByteArray jsonData(const char *text)
{
    return QByteArray(text);
}
} // namespace

// Qt Test runs the private slots as separate tests and feeds a slot from the one with the same
// name plus _data. The class has no fields, so nothing carries over from one test to the next.
class AppSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreGivesDefaultsAndWritesTwoKeys()
    {
        // Declared before the settings, which write to it long after their construction, so that
        // it is destroyed after them. The same order holds wherever a store and settings share a
        // scope.
        RecordingDefaults store;
        AppSettings settings(store);

        QStringList written = store.writes();
        // A key may be written more than once during loading, and the order is not the point here,
        // so the list is reduced to its distinct names.
        written.removeDuplicates();
        written.sort();
        // The default module set is no choice of the user's, so it is not stored.
        QCOMPARE(written, (QStringList{QStringLiteral("notch.contents.v1"), QStringLiteral("switcher.previewThumbnailMigration.v2")}));
        QVERIFY(!store.contains(SettingsKeys::enabledModules));
        // Unlike the module set, the contents are stored on the first start, in the fixed order of
        // the content modules.
        QCOMPARE(store.stringArray(SettingsKeys::notchContents),
                 (QStringList{QStringLiteral("media"), QStringLiteral("calendar"), QStringLiteral("cameraMirror")}));
        QCOMPARE(store.boolean(SettingsKeys::previewThumbnailMigration), true);
        // With no stored table there is nothing to migrate, so neither the shortcuts nor their
        // migration marker is written.
        QVERIFY(!store.contains(SettingsKeys::shortcuts));
        QVERIFY(!store.contains(SettingsKeys::shortcutMigration));

        QVERIFY(!settings.hasStoredModuleChoice());
        QVERIFY(!settings.didCompleteOnboarding());
        QCOMPARE(settings.appearance(), AppearancePreference::system);
        QVERIFY(settings.clipboardMonitoringEnabled());
        // All modules are in use although no choice is stored; the check on the store above and
        // this one belong together.
        QCOMPARE(settings.enabledModules(), allModules());
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("media"), id("calendar"), id("cameraMirror")}));
        QVERIFY(!settings.isReconcilingNotch());
        QCOMPARE(settings.windowGap(), 8.0);
        QCOMPARE(settings.shortcuts(), AppSettings::defaultShortcuts());
        QVERIFY(settings.ignoredWindowSwitcherApps().isEmpty());
        QCOMPARE(settings.windowPreviewKind(), WindowPreviewKind::stillThumbnail);
        QCOMPARE(settings.veskPresentationMode(), VeskPresentationMode::persistent);
        // No display chosen is an empty optional, not an empty name.
        QVERIFY(!settings.notchDisplayID());
        QCOMPARE(settings.notchlessRestingStyle(), NotchlessRestingStyle::fakeNotch);
        QVERIFY(settings.enhancedMediaDetectionEnabled());
        QVERIFY(!settings.gestureEnabled());
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(settings.gestureModifier(), quint64(262144));
        QCOMPARE(settings.gestureSwipeActions(), AppSettings::defaultGestureSwipeActions());
        QCOMPARE(settings.gestureSwipeActionsShift(), AppSettings::defaultGestureSwipeActionsShift());
        QVERIFY(!settings.allowExternalURLCommands());
        QVERIFY(settings.shortcutConflicts().isEmpty());
        // False although two keys were written: the question is about a file, and this store has
        // none.
        QVERIFY(!settings.backingFileExists());

        // Nor does the next start find one: it offers the defaults again.
        AppSettings nextStart(store);
        QVERIFY(!nextStart.hasStoredModuleChoice());
        QCOMPARE(nextStart.enabledModules(), allModules());
    }

    // The rows separate an empty list, which is a real choice, from an absent key, which means the
    // defaults.
    void storedModuleChoiceIsKeptAndWrittenBack_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("every module off") << QStringList() << QStringList();
        QTest::newRow("a choice") << QStringList{QStringLiteral("shelf"), QStringLiteral("vesk")}
                                  << QStringList{QStringLiteral("shelf"), QStringLiteral("vesk")};
        // An id the catalog does not know is dropped, while the known one beside it is kept.
        QTest::newRow("a choice with a stranger") << QStringList{QStringLiteral("gone"), QStringLiteral("shelf")}
                                                  << QStringList{QStringLiteral("shelf")};
    }

    void storedModuleChoiceIsKeptAndWrittenBack()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, kept);
        RecordingDefaults store;
        // Seeding puts a value in place without adding it to the recorded writes.
        store.seed(SettingsKeys::enabledModules, stored);
        AppSettings settings(store);
        QVERIFY(settings.hasStoredModuleChoice());
        // Written back as in use, so the next start reads what this one runs.
        QCOMPARE(store.stringArray(SettingsKeys::enabledModules), kept);
        // The written-back value must still count as a choice. For the empty row this shows that
        // switching every module off survives another start.
        QVERIFY(AppSettings(store).hasStoredModuleChoice());
    }

    // The row's name is also the binding's name; the test body reads it back from the tag, so no
    // column is needed for it.
    void defaultShortcutTable_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        const auto row = [](const char *binding, quint32 keyCode, quint64 modifiers) {
            QTest::newRow(binding) << keyCode << modifiers;
        };
        // The modifiers are sums of single bits. 524288 is KeyChord::option alone; 1572864 below
        // is that plus KeyChord::command, 1048576; and 786432 is 524288 plus 262144.
        row("switcher", 48, 524288);
        row("vesk", 45, 1572864);
        row("shelf", 3, 1572864);
        row("leftHalf", 123, 786432);
        row("rightHalf", 124, 786432);
        row("topHalf", 126, 786432);
        row("bottomHalf", 125, 786432);
        row("maximize", 36, 786432);
        row("restore", 51, 786432);
        row("center", 8, 786432);
        row("topLeft", 32, 786432);
        row("topRight", 34, 786432);
        row("bottomLeft", 38, 786432);
        row("bottomRight", 40, 786432);
        row("leftThird", 2, 786432);
        // Shares key code 3 with the shelf binding. The two do not clash because the modifiers
        // differ, 786432 here against 1572864 there.
        row("centerThird", 3, 786432);
        row("rightThird", 5, 786432);
        row("leftTwoThirds", 14, 786432);
        row("rightTwoThirds", 17, 786432);
        // The same key as leftHalf with one more modifier: 786432 plus 1048576 gives 1835008.
        row("previousDisplay", 123, 1835008);
        row("nextDisplay", 124, 1835008);
        row("undo", 6, 1310720);
    }

    void defaultShortcutTable()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint64, modifiers);
        const QString binding = QString::fromLatin1(QTest::currentDataTag());
        // There are 22 rows as well, so a binding added to the table without a row here makes this
        // check fail.
        QCOMPARE(AppSettings::defaultShortcuts().size(), 22);
        // Checked before the value, because value() on an absent name quietly returns a default
        // chord.
        QVERIFY(AppSettings::defaultShortcuts().contains(binding));
        QCOMPARE(AppSettings::defaultShortcuts().value(binding), (KeyChord{keyCode, modifiers}));
    }

    void fixedTables()
    {
        // Every window action has a default chord under its raw value.
        for (const WindowAction action : allCases<WindowAction>())
            QVERIFY2(AppSettings::defaultShortcuts().contains(rawValue(action)), qPrintable(rawValue(action)));

        // The alternates keep the key codes of the default display chords, 123 and 124, but carry
        // 917504 in place of 1835008.
        QCOMPARE(AppSettings::alternateShortcuts(),
                 (ShortcutTable{{QStringLiteral("previousDisplay"), {123, 917504}},
                                {QStringLiteral("nextDisplay"), {124, 917504}}}));
        // A list, not a set: this order is the one used when contents have to be built from the
        // enabled modules.
        QCOMPARE(AppSettings::notchContentModules(), (QList<ModuleID>{id("media"), id("calendar"), id("cameraMirror")}));
        QCOMPARE(AppSettings::defaultGestureSwipeActions(),
                 (SwipeActionTable{{SwipeDirection::left, WindowAction::leftHalf},
                                   {SwipeDirection::right, WindowAction::rightHalf},
                                   {SwipeDirection::up, WindowAction::maximize},
                                   {SwipeDirection::down, WindowAction::restore}}));
        QCOMPARE(AppSettings::defaultGestureSwipeActionsShift(),
                 (SwipeActionTable{{SwipeDirection::left, WindowAction::leftThird},
                                   {SwipeDirection::right, WindowAction::rightThird},
                                   {SwipeDirection::up, WindowAction::topHalf},
                                   {SwipeDirection::down, WindowAction::bottomHalf}}));

        // The stored form of the default table: one object per binding with both numbers.
        const QJsonObject encoded = QJsonDocument::fromJson(AppSettings::encodeShortcuts(AppSettings::defaultShortcuts())).object();
        QCOMPARE(encoded.size(), 22);
        QCOMPARE(encoded.value(QLatin1String("leftHalf")).toObject(),
                 (QJsonObject{{QStringLiteral("keyCode"), 123}, {QStringLiteral("modifiersRawValue"), 786432}}));
        // Encoding and decoding must cancel out, or a saved table would come back changed at the
        // next start.
        QCOMPARE(AppSettings::decodeShortcuts(AppSettings::encodeShortcuts(AppSettings::defaultShortcuts())),
                 AppSettings::defaultShortcuts());
    }

    // A row names a key, the signal expected, the setter call and the raw value the store must
    // then hold. The assigned value has to differ from the one in use after an empty load, since
    // the test counts one change signal.
    void assignmentWritesItsKeyEveryTime_data()
    {
        QTest::addColumn<QString>("key");
        // The signal is kept as the text that SIGNAL() produces, which QSignalSpy accepts
        // directly.
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<Assign>("assign");
        QTest::addColumn<DefaultsValue>("stored");

        QTest::newRow("didCompleteOnboarding")
            << QStringLiteral("didCompleteOnboarding") << QByteArray(SIGNAL(didCompleteOnboardingChanged()))
            << Assign([](AppSettings &s) { s.setDidCompleteOnboarding(true); }) << DefaultsValue(true);
        QTest::newRow("appearance") << QStringLiteral("appearance") << QByteArray(SIGNAL(appearanceChanged()))
                                    << Assign([](AppSettings &s) { s.setAppearance(AppearancePreference::dark); })
                                    << DefaultsValue(QStringLiteral("dark"));
        QTest::newRow("clipboardMonitoring")
            << QStringLiteral("clipboardMonitoring") << QByteArray(SIGNAL(clipboardMonitoringEnabledChanged()))
            << Assign([](AppSettings &s) { s.setClipboardMonitoringEnabled(false); }) << DefaultsValue(false);
        // The setter stores the list as given. Although shelf is no content module, it is not
        // filtered out here; that happens at load.
        QTest::newRow("notchContents, not reconciled")
            << QStringLiteral("notch.contents.v1") << QByteArray(SIGNAL(notchContentsChanged()))
            << Assign([](AppSettings &s) { s.setNotchContents({id("calendar"), id("shelf")}); })
            << DefaultsValue(QStringList{QStringLiteral("calendar"), QStringLiteral("shelf")});
        // The gap is not clamped: -5 and, in the next row, 500 are stored as they are, in the real
        // kind.
        QTest::newRow("windowGap negative") << QStringLiteral("windowGap") << QByteArray(SIGNAL(windowGapChanged()))
                                            << Assign([](AppSettings &s) { s.setWindowGap(-5); }) << DefaultsValue(-5.0);
        QTest::newRow("windowGap large") << QStringLiteral("windowGap") << QByteArray(SIGNAL(windowGapChanged()))
                                         << Assign([](AppSettings &s) { s.setWindowGap(500); }) << DefaultsValue(500.0);
        // The apps are held as a set without an order, so they are sorted on the way out to give a
        // stable stored list.
        QTest::newRow("ignoredApps sorted")
            << QStringLiteral("switcher.ignoredApps.v1") << QByteArray(SIGNAL(ignoredWindowSwitcherAppsChanged()))
            << Assign([](AppSettings &s) {
                   s.setIgnoredWindowSwitcherApps({QStringLiteral("org.b"), QStringLiteral("org.a")});
               })
            << DefaultsValue(QStringList{QStringLiteral("org.a"), QStringLiteral("org.b")});
        QTest::newRow("previewKind") << QStringLiteral("switcher.previewKind.v1") << QByteArray(SIGNAL(windowPreviewKindChanged()))
                                     << Assign([](AppSettings &s) { s.setWindowPreviewKind(WindowPreviewKind::icon); })
                                     << DefaultsValue(QStringLiteral("icon"));
        QTest::newRow("presentationMode")
            << QStringLiteral("vesk.presentationMode.v1") << QByteArray(SIGNAL(veskPresentationModeChanged()))
            << Assign([](AppSettings &s) { s.setVeskPresentationMode(VeskPresentationMode::onDemand); })
            << DefaultsValue(QStringLiteral("onDemand"));
        QTest::newRow("displayID") << QStringLiteral("vesk.displayID.v1") << QByteArray(SIGNAL(notchDisplayIDChanged()))
                                   << Assign([](AppSettings &s) { s.setNotchDisplayID(QStringLiteral("display-42")); })
                                   << DefaultsValue(QStringLiteral("display-42"));
        QTest::newRow("restingStyle")
            << QStringLiteral("vesk.notchlessRestingStyle.v1") << QByteArray(SIGNAL(notchlessRestingStyleChanged()))
            << Assign([](AppSettings &s) { s.setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover); })
            << DefaultsValue(QStringLiteral("hideUntilHover"));
        QTest::newRow("enhancedMediaDetection")
            << QStringLiteral("media.enhancedDetectionEnabled.v1") << QByteArray(SIGNAL(enhancedMediaDetectionEnabledChanged()))
            << Assign([](AppSettings &s) { s.setEnhancedMediaDetectionEnabled(false); }) << DefaultsValue(false);
        QTest::newRow("gestureEnabled") << QStringLiteral("windowGestures.enabled.v1") << QByteArray(SIGNAL(gestureEnabledChanged()))
                                        << Assign([](AppSettings &s) { s.setGestureEnabled(true); }) << DefaultsValue(true);
        // The low 16 bits are cut off before storing: 524288 combined with 0x0120 goes in, 524288
        // comes out.
        QTest::newRow("gestureModifier drops device bits")
            << QStringLiteral("windowGestures.modifier.v1") << QByteArray(SIGNAL(gestureModifierChanged()))
            << Assign([](AppSettings &s) { s.setGestureModifier(KeyChord::option | 0x0120); })
            << DefaultsValue(qint64(524288));
        QTest::newRow("allowExternalURLCommands")
            << QStringLiteral("urlCommands.allowWithoutAsking.v1") << QByteArray(SIGNAL(allowExternalURLCommandsChanged()))
            << Assign([](AppSettings &s) { s.setAllowExternalURLCommands(true); }) << DefaultsValue(true);
        // Changing one chord stores the complete table. The expected bytes are built from the
        // defaults, independently of the settings object under test.
        QTest::newRow("shortcuts, whole table")
            << QStringLiteral("shortcuts.v1") << QByteArray(SIGNAL(shortcutsChanged())) << Assign([](AppSettings &s) {
                   ShortcutTable table = s.shortcuts();
                   table.insert(QStringLiteral("leftHalf"), KeyChord{0, KeyChord::command});
                   s.setShortcuts(table);
               })
            << DefaultsValue(AppSettings::encodeShortcuts([] {
                   ShortcutTable table = AppSettings::defaultShortcuts();
                   table.insert(QStringLiteral("leftHalf"), KeyChord{0, KeyChord::command});
                   return table;
               }()));
        // All four directions are written, including the three that still have their default
        // action.
        QTest::newRow("swipe actions, every entry")
            << QStringLiteral("windowGestures.swipeActions.v1") << QByteArray(SIGNAL(gestureSwipeActionsChanged()))
            << Assign([](AppSettings &s) {
                   SwipeActionTable table = s.gestureSwipeActions();
                   table.insert(SwipeDirection::down, WindowAction::undo);
                   s.setGestureSwipeActions(table);
               })
            << DefaultsValue(jsonData(R"({"left":"leftHalf","right":"rightHalf","up":"maximize","down":"undo"})"));
        // Stored under a key of its own, so the plain and the shift table change independently.
        QTest::newRow("shift swipe actions")
            << QStringLiteral("windowGestures.swipeActionsShift.v1") << QByteArray(SIGNAL(gestureSwipeActionsShiftChanged()))
            << Assign([](AppSettings &s) {
                   SwipeActionTable table = s.gestureSwipeActionsShift();
                   table.insert(SwipeDirection::left, WindowAction::previousDisplay);
                   s.setGestureSwipeActionsShift(table);
               })
            << DefaultsValue(jsonData(R"({"left":"previousDisplay","right":"rightThird","up":"topHalf","down":"bottomHalf"})"));
    }

    void assignmentWritesItsKeyEveryTime()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, signal);
        QFETCH(Assign, assign);
        QFETCH(DefaultsValue, stored);

        RecordingDefaults store;
        AppSettings settings(store);
        // Forgets the writes made while loading, so that the counts below belong to the setter
        // alone.
        store.clearWrites();
        QSignalSpy changes(&settings, signal.constData());

        // A failed check inside this lambda leaves the lambda, not the test, but is still recorded
        // as a failure. Bytes are compared as parsed JSON because the member order in the rows
        // need not match the encoder's.
        const auto compareStored = [&] {
            const auto value = store.value(key);
            QVERIFY(value);
            if (std::holds_alternative<QByteArray>(stored))
                QCOMPARE(json(*value), json(stored));
            else
                QCOMPARE(*value, stored);
        };

        assign(settings);
        QCOMPARE(changes.count(), 1);
        // Exactly one key: a setter must not touch its neighbours or write twice.
        QCOMPARE(store.writes(), QStringList{key});
        compareStored();

        // The same value again: written again, heard by nobody.
        assign(settings);
        QCOMPARE(changes.count(), 1);
        // Writing is unconditional while the signal is not, so the record grows to two entries and
        // the signal count stays at one.
        QCOMPARE(store.writes(), (QStringList{key, key}));
        compareStored();

        // The next start reads back what was written.
        AppSettings reloaded(store);
        if (key == QLatin1String("notch.contents.v1"))
            return; // reconciled at load, see the reconciliation tests
        // Reading by property name lets one loop cover values of many types. A name that is no
        // property gives an invalid QVariant on both sides and would compare equal, so the names
        // must match the class.
        for (const char *property : {"didCompleteOnboarding", "appearance", "clipboardMonitoringEnabled", "windowGap",
                                     "ignoredWindowSwitcherApps", "windowPreviewKind", "veskPresentationMode",
                                     "notchDisplayID", "notchlessRestingStyle", "enhancedMediaDetectionEnabled",
                                     "gestureEnabled", "allowExternalURLCommands"})
            QCOMPARE(reloaded.property(property), settings.property(property));
        QCOMPARE(reloaded.shortcuts(), settings.shortcuts());
        QCOMPARE(reloaded.gestureSwipeActions(), settings.gestureSwipeActions());
        QCOMPARE(reloaded.gestureSwipeActionsShift(), settings.gestureSwipeActionsShift());
        // The running settings keep the low 16 bits they were given, while the reloaded ones have
        // lost them, so they are masked off before comparing.
        QCOMPARE(reloaded.gestureModifier(), settings.gestureModifier() & ~quint64(0xFFFF));
    }

    // An absent display is stored as an absent key, so clearing the choice must remove the key and
    // not leave an empty value behind.
    void noDisplayRemovesItsKey()
    {
        RecordingDefaults store;
        store.seed(SettingsKeys::notchDisplayID, QStringLiteral("display-7"));
        AppSettings settings(store);
        QCOMPARE(settings.notchDisplayID(), QStringLiteral("display-7"));
        QSignalSpy changes(&settings, &AppSettings::notchDisplayIDChanged);
        store.clearWrites();

        settings.setNotchDisplayID(std::nullopt);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!store.contains(SettingsKeys::notchDisplayID));
        settings.setNotchDisplayID(std::nullopt);
        QCOMPARE(changes.count(), 1);
        // Removals are recorded as writes too. The second one changes nothing and sends no signal,
        // but still reaches the store.
        QCOMPARE(store.writes().size(), 2);
        QVERIFY(!AppSettings(store).notchDisplayID());
    }

    // Conflicts describe the running session. They signal a change like a setting does, but leave
    // the store alone, and a new start begins with none.
    void shortcutConflictsAreNeverStored()
    {
        RecordingDefaults store;
        AppSettings settings(store);
        QSignalSpy changes(&settings, &AppSettings::shortcutConflictsChanged);
        store.clearWrites();

        settings.setShortcutConflicts({QStringLiteral("leftHalf")});
        // The same set again must not signal, hence a count of one after two calls.
        settings.setShortcutConflicts({QStringLiteral("leftHalf")});
        QCOMPARE(changes.count(), 1);
        QVERIFY(store.writes().isEmpty());
        QVERIFY(AppSettings(store).shortcutConflicts().isEmpty());
    }

    void gestureModifierKeepsOnlyDeviceIndependentBits()
    {
        MemoryDefaults store;
        {
            // The inner scope ends these settings before the next start is played out below.
            AppSettings settings(store);
            settings.setGestureModifier(KeyChord::option | 0x00000108);
            // The value in use stays as assigned until the next start.
            QCOMPARE(settings.gestureModifier(), KeyChord::option | 0x00000108);
        }
        // 0x00000108 lies wholly within the low 16 bits, so only 524288, the option bit, is
        // stored.
        QCOMPARE(store.integer(SettingsKeys::gestureModifier), qint64(524288));
        QCOMPARE(AppSettings(store).gestureModifier(), KeyChord::option);
    }

    // A row seeds one key with a value of a given kind and names the property to read. The C++
    // type of the value decides the kind: qint64 is an integer, 0.5 a real, a QByteArray data.
    // Rows with fitting values stand among the others to show that the key really is read.
    void wrongKindFallsBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<DefaultsValue>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");

        const auto row = [](const char *name, const char *key, const DefaultsValue &stored, const char *property,
                            const QVariant &expected) {
            QTest::newRow(name) << QString::fromLatin1(key) << stored << QByteArray(property) << expected;
        };
        // Strict Boolean keys take only Booleans.
        row("clipboard: integer 0", "clipboardMonitoring", qint64(0), "clipboardMonitoringEnabled", true);
        // The default is true, so the seeded value is one that a lenient reading would take as
        // false; the gesture setting, whose default is false, gets a 1 for the same reason.
        row("clipboard: string NO", "clipboardMonitoring", QStringLiteral("NO"), "clipboardMonitoringEnabled", true);
        row("enhanced media: real 0", "media.enhancedDetectionEnabled.v1", 0.0, "enhancedMediaDetectionEnabled", true);
        row("gestures: integer 1", "windowGestures.enabled.v1", qint64(1), "gestureEnabled", false);
        row("gestures: Boolean", "windowGestures.enabled.v1", true, "gestureEnabled", true);
        // The lenient Boolean reading takes numbers and a few strings.
        row("onboarding: integer 1", "didCompleteOnboarding", qint64(1), "didCompleteOnboarding", true);
        row("onboarding: integer 0", "didCompleteOnboarding", qint64(0), "didCompleteOnboarding", false);
        // Any number other than zero would count as true by this reading, so 0.5 is not rounded
        // down to false.
        row("onboarding: real 0.5", "didCompleteOnboarding", 0.5, "didCompleteOnboarding", true);
        row("onboarding: string YES", "didCompleteOnboarding", QStringLiteral("YES"), "didCompleteOnboarding", true);
        row("onboarding: string true", "didCompleteOnboarding", QStringLiteral("True"), "didCompleteOnboarding", true);
        row("onboarding: string 1", "didCompleteOnboarding", QStringLiteral("1"), "didCompleteOnboarding", true);
        // An unrecognised string reads as false instead of raising an error.
        row("onboarding: string other", "didCompleteOnboarding", QStringLiteral("sure"), "didCompleteOnboarding", false);
        // The list is not opened up to look for a YES inside it.
        row("onboarding: array", "didCompleteOnboarding", QStringList{QStringLiteral("YES")}, "didCompleteOnboarding", false);
        row("links: integer 1", "urlCommands.allowWithoutAsking.v1", qint64(1), "allowExternalURLCommands", true);
        row("links: string no", "urlCommands.allowWithoutAsking.v1", QStringLiteral("no"), "allowExternalURLCommands", false);
        row("links: data", "urlCommands.allowWithoutAsking.v1", QByteArray("1"), "allowExternalURLCommands", false);
        // Enumerations: exact case names only.
        row("appearance: integer", "appearance", qint64(2), "appearance", QStringLiteral("system"));
        row("appearance: other case", "appearance", QStringLiteral("Dark"), "appearance", QStringLiteral("system"));
        row("appearance: light", "appearance", QStringLiteral("light"), "appearance", QStringLiteral("light"));
        row("preview: integer", "switcher.previewKind.v1", qint64(1), "windowPreviewKind", QStringLiteral("stillThumbnail"));
        // Differs from the valid name livePreview in its first letter only, which is enough to
        // fall back.
        row("preview: other case", "switcher.previewKind.v1", QStringLiteral("LivePreview"), "windowPreviewKind",
            QStringLiteral("stillThumbnail"));
        row("mode: other case", "vesk.presentationMode.v1", QStringLiteral("ondemand"), "veskPresentationMode",
            QStringLiteral("persistent"));
        row("mode: onDemand", "vesk.presentationMode.v1", QStringLiteral("onDemand"), "veskPresentationMode",
            QStringLiteral("onDemand"));
        row("resting: Boolean", "vesk.notchlessRestingStyle.v1", true, "notchlessRestingStyle", QStringLiteral("fakeNotch"));
        row("resting: hideUntilHover", "vesk.notchlessRestingStyle.v1", QStringLiteral("hideUntilHover"),
            "notchlessRestingStyle", QStringLiteral("hideUntilHover"));
        // Other kinds.
        row("display: integer", "vesk.displayID.v1", qint64(3), "notchDisplayID", QString());
        // The text is not parsed as a number, so the gap is the default 8 and not 12.
        row("gap: string", "windowGap", QStringLiteral("12"), "windowGap", 8.0);
        // An integer is accepted for a real setting and converted, 12 becoming 12.0; the modifier
        // below does not accept the reverse.
        row("gap: integer is a number", "windowGap", qint64(12), "windowGap", 12.0);
        row("gap: not finite, kept", "windowGap", std::numeric_limits<double>::infinity(), "windowGap",
            std::numeric_limits<double>::infinity());
        row("ignored apps: string", "switcher.ignoredApps.v1", QStringLiteral("org.a"), "ignoredWindowSwitcherApps",
            QStringList());
        // The number itself would be a valid modifier; it is refused because it is stored as a
        // real.
        row("modifier: real", "windowGestures.modifier.v1", 524288.0, "gestureModifier", quint64(262144));
        // Refused before the conversion to an unsigned type, which would turn -1 into a value with
        // all 64 bits set.
        row("modifier: negative", "windowGestures.modifier.v1", qint64(-1), "gestureModifier", quint64(262144));
        row("modifier: integer", "windowGestures.modifier.v1", qint64(1048576), "gestureModifier", quint64(1048576));
        // A single string is not taken as a list of one. All nine modules come back, in
        // alphabetical order, because the property exposes the set as a sorted list.
        row("modules: string", "enabledModules.v2", QStringLiteral("vesk"), "enabledModules",
            QStringList{QStringLiteral("calendar"), QStringLiteral("cameraMirror"), QStringLiteral("clipboardHistory"),
                        QStringLiteral("media"), QStringLiteral("shelf"), QStringLiteral("vesk"),
                        QStringLiteral("windowManagement"), QStringLiteral("windowSwitcher"), QStringLiteral("workspaces")});
        // The fallback here follows the order of the content modules, with media first, and not
        // the alphabet.
        row("contents: data", "notch.contents.v1", QByteArray("media"), "notchContents",
            QStringList{QStringLiteral("media"), QStringLiteral("calendar"), QStringLiteral("cameraMirror")});
    }

    void wrongKindFallsBack()
    {
        QFETCH(QString, key);
        QFETCH(DefaultsValue, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);

        RecordingDefaults store;
        store.seed(key, stored);
        AppSettings settings(store);
        // Reads through the property system, so enumerations arrive as their case names and an
        // absent display as a null string.
        QCOMPARE(settings.property(property.constData()), expected);
    }

    // These values cannot be read as a table at all, because of their text, their kind or one
    // malformed member. Swipe tables with merely unknown names are handled more gently and have
    // their own test.
    void undecodableTablesGiveDefaultsAndStayStored_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<DefaultsValue>("stored");

        QTest::newRow("shortcuts: not JSON") << QStringLiteral("shortcuts.v1") << DefaultsValue(QByteArray("{leftHalf"));
        QTest::newRow("shortcuts: array") << QStringLiteral("shortcuts.v1") << DefaultsValue(QByteArray("[]"));
        // 4294967296 is one more than the largest 32-bit number. Cutting it to 32 bits would give
        // key code 0, so the table is refused instead.
        QTest::newRow("shortcuts: key code beyond 32 bits")
            << QStringLiteral("shortcuts.v1")
            << DefaultsValue(jsonData(R"({"leftHalf":{"keyCode":4294967296,"modifiersRawValue":786432}})"));
        // The undo chord lacks its modifiers, and that alone makes the whole table unreadable, the
        // sound leftHalf chord included.
        QTest::newRow("shortcuts: one chord malformed")
            << QStringLiteral("shortcuts.v1")
            << DefaultsValue(jsonData(R"({"leftHalf":{"keyCode":123,"modifiersRawValue":786432},"undo":{"keyCode":6}})"));
        // The text would be valid JSON, but it is stored as a string and not as data.
        QTest::newRow("shortcuts: string kind") << QStringLiteral("shortcuts.v1") << DefaultsValue(QStringLiteral("{}"));
        QTest::newRow("swipes: not JSON") << QStringLiteral("windowGestures.swipeActions.v1") << DefaultsValue(QByteArray("left"));
        // A number in place of a name spoils the whole table: left goes back to leftHalf although
        // maximize is a valid action.
        QTest::newRow("swipes: a number member")
            << QStringLiteral("windowGestures.swipeActions.v1") << DefaultsValue(jsonData(R"({"left":"maximize","up":3})"));
        // The object is stored directly as a dictionary, while the loader expects the encoded
        // bytes.
        QTest::newRow("shift swipes: dictionary kind")
            << QStringLiteral("windowGestures.swipeActionsShift.v1")
            << DefaultsValue(QJsonObject{{QStringLiteral("left"), QStringLiteral("maximize")}});
    }

    void undecodableTablesGiveDefaultsAndStayStored()
    {
        QFETCH(QString, key);
        QFETCH(DefaultsValue, stored);

        RecordingDefaults store;
        store.seed(key, stored);
        AppSettings settings(store);

        // All three tables are compared whichever one was seeded, so the row also shows that one
        // unreadable table does not disturb the others.
        QCOMPARE(settings.shortcuts(), AppSettings::defaultShortcuts());
        QCOMPARE(settings.gestureSwipeActions(), AppSettings::defaultGestureSwipeActions());
        QCOMPARE(settings.gestureSwipeActionsShift(), AppSettings::defaultGestureSwipeActionsShift());
        // The defaults are used but not saved, so the unreadable value is not overwritten by
        // merely starting.
        QVERIFY(!store.writes().contains(key));
        QCOMPARE(store.value(key), std::optional(stored));
        // The marker would declare the stored table migrated, which must not happen when it could
        // not be read.
        QVERIFY(!store.contains(SettingsKeys::shortcutMigration));
    }

    // Both rows use the same stored text and differ in the defaults beneath it. Only left changes,
    // to maximize; the other three directions keep each table's own defaults.
    void storedSwipeTableOverlaysDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<SwipeActionTable>("expected");

        QTest::newRow("plain") << QStringLiteral("windowGestures.swipeActions.v1")
                               << SwipeActionTable{{SwipeDirection::left, WindowAction::maximize},
                                                   {SwipeDirection::right, WindowAction::rightHalf},
                                                   {SwipeDirection::up, WindowAction::maximize},
                                                   {SwipeDirection::down, WindowAction::restore}};
        QTest::newRow("shift") << QStringLiteral("windowGestures.swipeActionsShift.v1")
                               << SwipeActionTable{{SwipeDirection::left, WindowAction::maximize},
                                                   {SwipeDirection::right, WindowAction::rightThird},
                                                   {SwipeDirection::up, WindowAction::topHalf},
                                                   {SwipeDirection::down, WindowAction::bottomHalf}};
    }

    void storedSwipeTableOverlaysDefaults()
    {
        QFETCH(QString, key);
        QFETCH(SwipeActionTable, expected);

        // Left is valid; up names no action; "diagonal" is no direction; "Right" differs in case.
        RecordingDefaults store;
        // With the plain table, up stays at maximize because fullScreen is unknown, and right
        // stays at rightHalf because Right does not match the lower-case name.
        store.seed(key, jsonData(R"({"left":"maximize","up":"fullScreen","diagonal":"leftHalf","Right":"undo"})"));
        AppSettings settings(store);

        // Picks the getter that belongs to the seeded key.
        const SwipeActionTable loaded =
            key == QLatin1String("windowGestures.swipeActions.v1") ? settings.gestureSwipeActions() : settings.gestureSwipeActionsShift();
        QCOMPARE(loaded, expected);
        // The overlay exists in memory alone; loading does not write the completed table back.
        QVERIFY(!store.writes().contains(key));
    }

    // Calls the decoder directly, without a store, to pin down how it combines members with the
    // table it is handed.
    void decodeSwipeActionsKeepsDefaultsForInvalidMembers()
    {
        const SwipeActionTable defaults = AppSettings::defaultGestureSwipeActions();
        // No members at all gives back the table passed in, unchanged.
        QCOMPARE(decodeSwipeActionTable({}, defaults), defaults);
        QCOMPARE(decodeSwipeActionTable({{QStringLiteral("down"), QStringLiteral("Undo")},
                                                           {QStringLiteral("up"), QStringLiteral("")}},
                                                          defaults),
                 defaults);
        // A partial default table gains only the directions with valid members.
        const SwipeActionTable partial{{SwipeDirection::left, WindowAction::center}};
        // Right and up stay absent: the decoder adds valid members to the given table and does not
        // reach for the full defaults.
        QCOMPARE(decodeSwipeActionTable({{QStringLiteral("down"), QStringLiteral("undo")}}, partial),
                 (SwipeActionTable{{SwipeDirection::left, WindowAction::center}, {SwipeDirection::down, WindowAction::undo}}));
    }

    // The content modules depend on vesk, so disabling it disables them too, and the contents list
    // has to follow in the same call.
    void turningTheNotchOffClearsItsContents()
    {
        RecordingDefaults store;
        AppSettings settings(store);
        QSignalSpy contentChanges(&settings, &AppSettings::notchContentsChanged);

        settings.setEnabledModules(allModulesBut({"vesk"}));
        // Of the nine modules, vesk and the three content modules are gone and five remain, even
        // though the assigned set still held the three.
        QCOMPARE(settings.enabledModules(), allModulesBut({"vesk", "media", "calendar", "cameraMirror"}));
        QVERIFY(settings.notchContents().isEmpty());
        // One signal for the whole clean-up, not one per removed module.
        QCOMPARE(contentChanges.count(), 1);
        QCOMPARE(store.stringArray(SettingsKeys::enabledModules),
                 (QStringList{QStringLiteral("clipboardHistory"), QStringLiteral("shelf"), QStringLiteral("windowManagement"),
                              QStringLiteral("windowSwitcher"), QStringLiteral("workspaces")}));
        // The empty list is stored as such. An absent key would make the next start rebuild the
        // contents from the enabled modules.
        QCOMPARE(store.stringArray(SettingsKeys::notchContents), QStringList());
        // The flag must be down again when the setter returns, or later changes would still be
        // taken as part of the reconciliation.
        QVERIFY(!settings.isReconcilingNotch());

        // Back on: nothing else comes back with it.
        QSet<ModuleID> modules = settings.enabledModules();
        // Starts from the reduced set, so this adds vesk alone and can show that the content
        // modules are not brought back.
        modules.insert(id("vesk"));
        settings.setEnabledModules(modules);
        QVERIFY(!settings.enabledModules().contains(id("media")));
        QVERIFY(settings.notchContents().isEmpty());

        modules.insert(id("calendar"));
        settings.setEnabledModules(modules);
        // With vesk on, enabling a content module also puts it into the contents.
        QCOMPARE(settings.notchContents(), QList<ModuleID>{id("calendar")});
        QCOMPARE(store.stringArray(SettingsKeys::notchContents), QStringList{QStringLiteral("calendar")});
    }

    void newlyEnabledContentIsAppended()
    {
        RecordingDefaults store;
        // The contents are seeded as calendar before media, the reverse of the default order, to
        // show that a chosen order survives loading.
        store.seed(SettingsKeys::enabledModules, QStringList{QStringLiteral("vesk"), QStringLiteral("media"), QStringLiteral("calendar")});
        store.seed(SettingsKeys::notchContents, QStringList{QStringLiteral("calendar"), QStringLiteral("media")});
        AppSettings settings(store);
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("calendar"), id("media")}));

        QSignalSpy moduleChanges(&settings, &AppSettings::enabledModulesChanged);
        QSet<ModuleID> modules = settings.enabledModules();
        modules.insert(id("cameraMirror"));
        // Clears the record after the load; the writes counted below come from a later clearing of
        // their own.
        store.clearWrites();
        settings.setEnabledModules(modules);
        QCOMPARE(moduleChanges.count(), 1);
        // The new module goes to the end and the chosen order of the first two is left alone.
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("calendar"), id("media"), id("cameraMirror")}));
        QCOMPARE(store.stringArray(SettingsKeys::notchContents),
                 (QStringList{QStringLiteral("calendar"), QStringLiteral("media"), QStringLiteral("cameraMirror")}));

        // The same set again: both keys written again, nobody notified.
        QSignalSpy contentChanges(&settings, &AppSettings::notchContentsChanged);
        store.clearWrites();
        settings.setEnabledModules(modules);
        QCOMPARE(moduleChanges.count(), 1);
        QCOMPARE(contentChanges.count(), 0);
        // The exact sequence is checked: the module set twice, then the contents. A change to how
        // the setter reconciles will show up here.
        QCOMPARE(store.writes(), (QStringList{QStringLiteral("enabledModules.v2"), QStringLiteral("enabledModules.v2"),
                                              QStringLiteral("notch.contents.v1")}));
    }

    void loadFiltersStoredModulesAndContents()
    {
        RecordingDefaults store;
        // Holds one unknown id and one repeated id, which the resulting set of four leaves out.
        store.seed(SettingsKeys::enabledModules,
                   QStringList{QStringLiteral("vesk"), QStringLiteral("teleporter"), QStringLiteral("media"),
                               QStringLiteral("cameraMirror"), QStringLiteral("shelf"), QStringLiteral("media")});
        store.seed(SettingsKeys::notchContents,
                   QStringList{QStringLiteral("cameraMirror"), QStringLiteral("teleporter"), QStringLiteral("calendar"),
                               QStringLiteral("shelf"), QStringLiteral("cameraMirror"), QStringLiteral("media")});
        AppSettings settings(store);

        QVERIFY(settings.hasStoredModuleChoice());
        QCOMPARE(settings.enabledModules(), (QSet<ModuleID>{id("vesk"), id("media"), id("cameraMirror"), id("shelf")}));
        // The cleaned choice is written back without the unknown id, once per module and sorted by
        // name.
        QCOMPARE(store.stringArray(SettingsKeys::enabledModules),
                 (QStringList{QStringLiteral("cameraMirror"), QStringLiteral("media"), QStringLiteral("shelf"),
                              QStringLiteral("vesk")}));
        // Unknown, disabled and non-content ids go; a repeated one keeps its first place.
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("cameraMirror"), id("media")}));
        // Of the six stored entries two survive: teleporter is unknown, calendar is not enabled,
        // shelf is no content module and the second cameraMirror is a repeat.
        QCOMPARE(store.stringArray(SettingsKeys::notchContents),
                 (QStringList{QStringLiteral("cameraMirror"), QStringLiteral("media")}));
    }

    void absentContentsFollowEnabledModules()
    {
        RecordingDefaults store;
        // Lists cameraMirror before calendar, so the result below shows the content order winning
        // over the stored module order.
        store.seed(SettingsKeys::enabledModules,
                   QStringList{QStringLiteral("vesk"), QStringLiteral("cameraMirror"), QStringLiteral("calendar")});
        AppSettings settings(store);
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("calendar"), id("cameraMirror")}));
    }

    void setMainNotchContent()
    {
        RecordingDefaults store;
        AppSettings settings(store);
        QSignalSpy changes(&settings, &AppSettings::notchContentsChanged);
        store.clearWrites();

        // Media is already first and shelf is no content module, so both calls return without a
        // signal or even a write. The plain setters, by contrast, write on every call.
        settings.setMainNotchContent(id("media"));
        settings.setMainNotchContent(id("shelf"));
        QCOMPARE(changes.count(), 0);
        QVERIFY(store.writes().isEmpty());

        settings.setMainNotchContent(id("cameraMirror"));
        // The chosen module moves to the front, and the rest keep their order relative to each
        // other.
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("cameraMirror"), id("media"), id("calendar")}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(store.writes(), QStringList{QStringLiteral("notch.contents.v1")});
        QCOMPARE(store.stringArray(SettingsKeys::notchContents),
                 (QStringList{QStringLiteral("cameraMirror"), QStringLiteral("media"), QStringLiteral("calendar")}));
    }

    // Changes the settings through one store object, then reads them through a new one, so that
    // what is compared has passed through the file.
    void roundTripThroughDefaultsFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The config folder does not exist yet, so the store has to create it before it can write.
        const QString path = folder.filePath(QStringLiteral("config/defaults.json"));

        ShortcutTable shortcuts = AppSettings::defaultShortcuts();
        // A changed chord for a binding that is not a window action; it must come back as chosen.
        shortcuts.insert(QStringLiteral("vesk"), KeyChord{49, KeyChord::control | KeyChord::shift});
        // Removed to show that the reload fills in window actions only: a module binding that was
        // taken out stays out.
        shortcuts.remove(QStringLiteral("shelf"));
        SwipeActionTable swipes = AppSettings::defaultGestureSwipeActions();
        swipes.insert(SwipeDirection::up, WindowAction::center);
        SwipeActionTable shiftSwipes = AppSettings::defaultGestureSwipeActionsShift();
        shiftSwipes.insert(SwipeDirection::right, WindowAction::nextDisplay);

        {
            // Store and settings end with this scope, so nothing but the file connects them to the
            // second pair.
            JsonFileDefaults store(path);
            AppSettings settings(store);
            QVERIFY(settings.backingFileExists()); // the load itself wrote the modules and contents
            settings.setDidCompleteOnboarding(true);
            settings.setAppearance(AppearancePreference::light);
            settings.setClipboardMonitoringEnabled(false);
            // Comes before the choice of main content, since reconciling the modules may rewrite
            // the contents. With vesk and all three content modules enabled, the contents stay
            // complete.
            settings.setEnabledModules({id("windowManagement"), id("vesk"), id("media"), id("calendar"), id("cameraMirror")});
            settings.setMainNotchContent(id("calendar"));
            settings.setWindowGap(12.5);
            settings.setShortcuts(shortcuts);
            settings.setIgnoredWindowSwitcherApps({QStringLiteral("org.example.Mail"), QStringLiteral("org.example.Term")});
            settings.setWindowPreviewKind(WindowPreviewKind::livePreview);
            settings.setVeskPresentationMode(VeskPresentationMode::onDemand);
            settings.setNotchDisplayID(QStringLiteral("a1b2c3"));
            settings.setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
            settings.setEnhancedMediaDetectionEnabled(false);
            settings.setGestureEnabled(true);
            // Neither flag has bits in the low 16, so the value survives storing unchanged and can
            // be compared directly after the reload.
            settings.setGestureModifier(KeyChord::command | KeyChord::shift);
            settings.setGestureSwipeActions(swipes);
            settings.setGestureSwipeActionsShift(shiftSwipes);
            settings.setAllowExternalURLCommands(true);
        }

        JsonFileDefaults store(path);
        AppSettings settings(store);
        QVERIFY(settings.hasStoredModuleChoice());
        QVERIFY(settings.didCompleteOnboarding());
        QCOMPARE(settings.appearance(), AppearancePreference::light);
        QVERIFY(!settings.clipboardMonitoringEnabled());
        QCOMPARE(settings.enabledModules(),
                 (QSet<ModuleID>{id("windowManagement"), id("vesk"), id("media"), id("calendar"), id("cameraMirror")}));
        // Calendar was moved to the front, and media and cameraMirror follow in their earlier
        // order.
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{id("calendar"), id("media"), id("cameraMirror")}));
        QCOMPARE(settings.windowGap(), 12.5);
        // The stored table had no migration marker, so the first reload adds the missing window
        // actions (none here) and marks it; the module bindings stay as chosen.
        QCOMPARE(settings.shortcuts(), shortcuts);
        QCOMPARE(settings.ignoredWindowSwitcherApps(),
                 (QSet<QString>{QStringLiteral("org.example.Mail"), QStringLiteral("org.example.Term")}));
        QCOMPARE(settings.windowPreviewKind(), WindowPreviewKind::livePreview);
        QCOMPARE(settings.veskPresentationMode(), VeskPresentationMode::onDemand);
        QCOMPARE(settings.notchDisplayID(), QStringLiteral("a1b2c3"));
        QCOMPARE(settings.notchlessRestingStyle(), NotchlessRestingStyle::hideUntilHover);
        QVERIFY(!settings.enhancedMediaDetectionEnabled());
        QVERIFY(settings.gestureEnabled());
        QCOMPARE(settings.gestureModifier(), KeyChord::command | KeyChord::shift);
        QCOMPARE(settings.gestureSwipeActions(), swipes);
        QCOMPARE(settings.gestureSwipeActionsShift(), shiftSwipes);
        QVERIFY(settings.allowExternalURLCommands());
        // JSON itself has a single number type, so the file has to carry the kind of a value.
        // Losing it would matter for the modifier, which is refused when it arrives as a real.
        QCOMPARE(store.kind(SettingsKeys::windowGap), DefaultsKind::real);
        QCOMPARE(store.kind(SettingsKeys::gestureModifier), DefaultsKind::integer);
        QCOMPARE(store.kind(SettingsKeys::shortcuts), DefaultsKind::data);
    }

    // The README's way to change a chord by hand: after a first start, "shortcuts.v1" written as
    // base64 of a JSON object holding the switcher, notch and shelf bindings. The edited chord
    // counts, the others keep their defaults and the window actions' are filled in.
    void handEditedShortcutsAreRead()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("defaults.json"));
        {
            // The first start creates the file that is edited below; the scope closes the store
            // before the file is touched.
            JsonFileDefaults store(path);
            AppSettings settings(store);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Confirms that a first start leaves the key out, so the entry inserted below is the only
        // source of stored chords.
        QVERIFY(!root.value(QLatin1String("values")).toObject().contains(QLatin1String("shortcuts.v1")));
        // Only the switcher differs from the defaults, with 1048576 in place of 524288; the vesk
        // and shelf chords repeat theirs.
        const QByteArray chords = R"({"switcher": {"keyCode": 48, "modifiersRawValue": 1048576},
            "vesk": {"keyCode": 45, "modifiersRawValue": 1572864}, "shelf": {"keyCode": 3, "modifiersRawValue": 1572864}})";
        // This is a copy of the nested object, so it has to be inserted into the root again after
        // the change.
        QJsonObject values = root.value(QLatin1String("values")).toObject();
        // An entry names its kind beside its value. Bytes have no form of their own in JSON, so
        // they are written as base64 text.
        values.insert(QStringLiteral("shortcuts.v1"),
                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("data")},
                                  {QStringLiteral("value"), QString::fromLatin1(chords.toBase64())}});
        root.insert(QStringLiteral("values"), values);
        // Truncating first prevents the tail of longer earlier content from remaining after the
        // new text.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) > 0);
        // Closing flushes the text to disk, which must happen before the next store opens the same
        // file.
        file.close();

        JsonFileDefaults store(path);
        AppSettings settings(store);
        ShortcutTable expected = AppSettings::defaultShortcuts();
        // Everything but this chord equals the defaults: the window actions absent from the edited
        // table have been filled in.
        expected.insert(QStringLiteral("switcher"), KeyChord{48, KeyChord::command});
        QCOMPARE(settings.shortcuts(), expected);
        // Also shows that the numbers mean what a user would expect: key code 48 with the command
        // modifier reads as Super+Tab.
        QCOMPARE(settings.shortcuts().value(QStringLiteral("switcher")).displayText(), QStringLiteral("Super+Tab"));
    }
};

// Runs with a core application object and no graphical one, so these tests need no display.
QTEST_GUILESS_MAIN(AppSettingsTest)

#include "AppSettingsTest.moc"
