// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyCoordinator.h"

#include "EnvironmentFixture.h"
#include "AppSettings.h"
#include "AppState.h"
#include "FakeGlobalHotKeys.h"
#include "FakeHotKeyRegistering.h"
#include "FakeModule.h"
#include "HotKeyService.h"
#include "ManualScheduler.h"
#include "ModuleRegistry.h"
#include "WindowManagerModule.h"

#include "defaults/MemoryDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace
{
constexpr quint32 keyA = 0;
constexpr quint32 keyS = 1;
constexpr quint32 keyTab = 48;
// The fake registrar writes this key as "Left" and the next as "Right" in its log, while the fake
// global layer logs the bare numbers 123 and 124.
constexpr quint32 leftArrow = 123;
constexpr quint32 rightArrow = 124;
// Appears as "Ctrl+Alt" in the expected calls; the command modifier appears as "Super".
constexpr quint64 controlOption = KeyChord::control | KeyChord::option;

const KeyChord leftHalfChord{leftArrow, controlOption};
const KeyChord rightHalfChord{rightArrow, controlOption};
// Shares its key with rightHalfChord and nextDisplaySecond and differs only in the modifiers, so a
// mix-up of modifiers would press or register the wrong hot key.
const KeyChord nextDisplayChord{rightArrow, controlOption | KeyChord::command};
const KeyChord nextDisplaySecond{rightArrow, controlOption | KeyChord::shift};
const KeyChord switcherChord{keyTab, KeyChord::option};

// A hot key with one binding whose handler counts into \a counts under its identifier.
ModuleHotKey single(const QString &identifier, QHash<QString, int> &counts)
{
    // The handler keeps a reference to counts but its own copy of the identifier, so the hash must
    // outlive every hot key made here.
    return {identifier, {}, ModuleHotKey::singleBinding(identifier, [&counts, identifier] { ++counts[identifier]; })};
}

// A hot key with the user's chord first and a fixed second chord under "<identifier>.second".
ModuleHotKey withSecondChord(const QString &identifier, const KeyChord &second, QHash<QString, int> &counts)
{
    // The second identifier is named twice: in the companion list, from which it can be removed
    // without computing any bindings, and in the binding that registers it. Both bindings share
    // one handler, so pressing either chord counts under the main identifier.
    const QString companion = identifier + QStringLiteral(".second");
    auto handler = [&counts, identifier] { ++counts[identifier]; };
    return {identifier, {companion}, [=](const KeyChord &chord) {
                return QList<HotKeyBinding>{{identifier, chord, handler}, {companion, second, handler}};
            }};
}

// A test sets groups and shortcuts, calls apply and reads the registrar's log and the recorded
// conflicts. The order of the members matters: the settings need the defaults, and the
// coordinator, built last, refers to the registrar and the settings.
struct Fixture {
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    FakeHotKeyRegistering registrar;
    // The coordinator's callback returns the current value on each request, so a change made here
    // takes effect at the next apply.
    QList<HotKeyCoordinator::Group> groups;
    int groupCalls = 0;
    QHash<QString, int> fired;
    HotKeyCoordinator coordinator{registrar, settings, [this] {
                                      ++groupCalls;
                                      return groups;
                                  }};

    explicit Fixture(const ShortcutTable &shortcuts) { settings.setShortcuts(shortcuts); }
};
} // namespace

// The tests using Fixture feed hand-written groups to a fake registrar and check the exact calls.
// The last two replace one side with real code: first the hot key service over a fake key layer,
// then the module registry that supplies the groups.
class HotKeyCoordinatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersRunningModulesAndRemovesStoppedOnes()
    {
        Fixture f({{"leftHalf", leftHalfChord}, {"nextDisplay", nextDisplayChord}, {"switcher", switcherChord}});
        // Its chord is in the table, but its group is stopped, so it must be unregistered and not
        // registered. The binding function makes one binding only, so the removal of
        // "switcher.reverse" can come only from the companion list.
        const ModuleHotKey switcher{"switcher", {"switcher.reverse"}, ModuleHotKey::singleBinding("switcher", [] {})};
        f.groups = {
            {true, {single("leftHalf", f.fired), withSecondChord("nextDisplay", nextDisplaySecond, f.fired)}},
            {false, {switcher}},
        };
        f.coordinator.apply();
        // Building the coordinator asks for no groups, and one apply asks once, so all hot keys
        // are handled from the same picture of the modules.
        QCOMPARE(f.groupCalls, 1);
        // Calls follow the order of the groups, then of the hot keys, then of the bindings. The
        // stopped group is unregistered although nothing was ever registered for it.
        QCOMPARE(f.registrar.calls, (QStringList{
                                        "register leftHalf Ctrl+Alt+Left",
                                        "register nextDisplay Ctrl+Alt+Super+Right",
                                        "register nextDisplay.second Ctrl+Alt+Shift+Right",
                                        "unregister switcher",
                                        "unregister switcher.reverse",
                                    }));
        QVERIFY(f.settings.shortcutConflicts().isEmpty());
        QVERIFY(f.registrar.press(nextDisplaySecond));
        QCOMPARE(f.fired.value("nextDisplay"), 1);

        // The module is switched off: its keys and their companions go, and nothing fires.
        f.groups[0].isRunning = false;
        // Cleared so that the next comparison covers the second apply alone.
        f.registrar.calls.clear();
        f.coordinator.apply();
        QCOMPARE(f.registrar.calls, (QStringList{
                                        "unregister leftHalf",
                                        "unregister nextDisplay",
                                        "unregister nextDisplay.second",
                                        "unregister switcher",
                                        "unregister switcher.reverse",
                                    }));
        for (const KeyChord &chord : {leftHalfChord, nextDisplayChord, nextDisplaySecond})
            QVERIFY(!f.registrar.press(chord));
    }

    void hotKeyWithoutChordRegistersNothing()
    {
        Fixture f({{"leftHalf", leftHalfChord}, {"shelf", KeyChord{keyS, controlOption}}});
        f.groups = {{true, {single("leftHalf", f.fired), single("shelf", f.fired)}}};
        f.coordinator.apply();
        QCOMPARE(f.registrar.registered.size(), 2);

        // The shelf's chord leaves the table: nothing is registered for it, nor removed, nor reported.
        f.settings.setShortcuts({{"leftHalf", leftHalfChord}});
        f.registrar.calls.clear();
        f.coordinator.apply();
        // The unchanged hot key is registered again, as the coordinator does not compare chords
        // itself; secondApplyOnlySwapsHandlers shows the service doing so.
        QCOMPARE(f.registrar.calls, QStringList{"register leftHalf Ctrl+Alt+Left"});
        // Having no chord is different from belonging to a stopped module: the hot key is passed
        // over, so its earlier registration stays in the registrar.
        QVERIFY(f.registrar.registered.contains("shelf"));
        QVERIFY(f.settings.shortcutConflicts().isEmpty());
    }

    void failedHotKeysAreRecordedAndRetried()
    {
        // Two hot keys are bound to fail for different reasons: rightHalf because its chord is
        // marked as taken below, restore because its chord has no modifier.
        Fixture f({{"leftHalf", leftHalfChord}, {"rightHalf", rightHalfChord}, {"maximize", KeyChord{keyA, controlOption}},
                   {"restore", KeyChord{keyS, 0}}});
        f.groups = {{true, {single("leftHalf", f.fired), single("rightHalf", f.fired), single("maximize", f.fired),
                            single("restore", f.fired)}}};
        f.registrar.taken = {rightHalfChord};
        QSignalSpy changes(&f.settings, &AppSettings::shortcutConflictsChanged);

        f.coordinator.apply();
        // Either error counts: the taken chord and the chord without a modifier.
        QCOMPARE(f.settings.shortcutConflicts(), (QSet<QString>{"rightHalf", "restore"}));
        QCOMPARE(f.registrar.registered.keys().size(), 2);
        QVERIFY(f.registrar.registered.contains("leftHalf") && f.registrar.registered.contains("maximize"));

        // The next apply empties the set first (observers hear it), tries again and refills it.
        f.settings.setShortcuts({{"leftHalf", leftHalfChord}, {"rightHalf", rightHalfChord}, {"maximize", KeyChord{keyA, controlOption}},
                                 {"restore", KeyChord{keyS, controlOption}}});
        // Drops the signals of the first apply, so that the count below belongs to the second.
        changes.clear();
        f.coordinator.apply();
        QCOMPARE(f.settings.shortcutConflicts(), QSet<QString>{"rightHalf"});
        // The set goes from rightHalf and restore to empty, then to rightHalf alone, which makes
        // two changes.
        QCOMPARE(changes.size(), 2);
        // The log was not cleared, so it holds one attempt from each apply: an earlier failure
        // does not keep a hot key from being tried again.
        QCOMPARE(f.registrar.calls.filter("rightHalf").size(), 2);

        // Once the chord is free, the conflict is gone.
        f.registrar.taken.clear();
        f.coordinator.apply();
        QVERIFY(f.settings.shortcutConflicts().isEmpty());
        QVERIFY(f.registrar.registered.contains("rightHalf"));
    }

    void failedFirstBindingSkipsTheSecond()
    {
        Fixture f({{"nextDisplay", nextDisplayChord}, {"leftHalf", leftHalfChord}});
        f.groups = {{true, {withSecondChord("nextDisplay", nextDisplaySecond, f.fired), single("leftHalf", f.fired)}}};
        f.registrar.taken = {nextDisplayChord};
        f.coordinator.apply();
        // Once the first chord is refused, "nextDisplay.second" is not attempted, but the failure
        // ends only that hot key and leftHalf still gets its turn.
        QCOMPARE(f.registrar.calls, (QStringList{"register nextDisplay Ctrl+Alt+Super+Right", "register leftHalf Ctrl+Alt+Left"}));
        QCOMPARE(f.settings.shortcutConflicts(), QSet<QString>{"nextDisplay"});

        // A failing second binding is recorded under the hot key's own identifier.
        f.registrar.taken = {nextDisplaySecond};
        f.coordinator.apply();
        QCOMPARE(f.settings.shortcutConflicts(), QSet<QString>{"nextDisplay"});
        // The first binding is not rolled back when the second fails, so the hot key works by its
        // main chord and is reported as a conflict at the same time.
        QVERIFY(f.registrar.registered.contains("nextDisplay"));
    }

    void secondApplyOnlySwapsHandlers()
    {
        // Over the real service: an unchanged chord makes no new grab, a refused one is tried again.
        ManualScheduler scheduler;
        auto layer = std::make_unique<FakeGlobalHotKeys>();
        // Taken before the layer is moved into the service, which owns it from then on; the
        // reference is good for as long as the service lives.
        FakeGlobalHotKeys &keys = *layer;
        HotKeyService service(scheduler, std::move(layer));
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        settings.setShortcuts({{"leftHalf", leftHalfChord}, {"rightHalf", rightHalfChord}});
        QHash<QString, int> fired;
        HotKeyCoordinator coordinator(service, settings, [&] {
            return QList<HotKeyCoordinator::Group>{{true, {single("leftHalf", fired), single("rightHalf", fired)}}};
        });
        const quint16 controlAlt = GlobalHotKeys::controlModifier | GlobalHotKeys::altModifier;
        keys.refuse(rightArrow, controlAlt);

        coordinator.apply();
        coordinator.apply();
        // The numbers are the key, the modifiers and a count of the attempts: 123 is leftArrow and
        // 12 is controlAlt. Two applies make three attempts, not four, because leftHalf already
        // holds its chord and only the refused rightHalf is tried again.
        QCOMPARE(keys.calls, (QList<QString>{
                                 "register 123 12 1 ok",
                                 "register 124 12 2 refused 10",
                                 "register 124 12 3 refused 10",
                             }));
        QCOMPARE(settings.shortcutConflicts(), QSet<QString>{"rightHalf"});
        QVERIFY(keys.press(leftArrow, controlAlt));
        // The service passes a key press on through the scheduler, so the handler has not counted
        // until the pending work is run.
        scheduler.runPending();
        // One press counts once even after two applies, so the second handler took the place of
        // the first and was not added to it.
        QCOMPARE(fired.value("leftHalf"), 1);

        // A changed chord: the old one stops, the new one fires the same handler.
        settings.setShortcuts({{"leftHalf", KeyChord{keyA, controlOption}}, {"rightHalf", rightHalfChord}});
        // The new chord alone would not prove the swap, so the old one is pressed as well and must
        // no longer be grabbed.
        coordinator.apply();
        QVERIFY(!keys.press(leftArrow, controlAlt));
        QVERIFY(keys.press(keyA, controlAlt));
        scheduler.runPending();
        QCOMPARE(fired.value("leftHalf"), 2);
    }

    void windowManagementModuleOffAndOn()
    {
        // The registry's groups with the real window-management module and its second display chords.
        EnvironmentFixture host;
        AppEnvironment &environment = host.make();
        // Read by the registry through a reference, so assigning a new set is enough to change
        // what the next refresh runs.
        QSet<ModuleID> enabled{ModuleID("windowManagement")};
        QStringList journal;
        std::vector<std::unique_ptr<TavikModule>> modules;
        modules.push_back(std::make_unique<WindowManagerModule>());
        modules.push_back(std::make_unique<FakeModule>("clipboardHistory", &journal));
        ModuleRegistry registry(std::move(modules), [&] { return enabled; });
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        FakeHotKeyRegistering registrar;
        HotKeyCoordinator coordinator(registrar, settings, [&] { return registry.hotKeyGroups(environment); });

        // The registry has to be refreshed before each apply, because the groups it reports follow
        // the modules running at that moment.
        registry.refresh();
        coordinator.apply();
        QVERIFY(settings.shortcutConflicts().isEmpty());
        // No shortcuts were stored, so the chords come from the defaults of the settings. The
        // alternates are registered beside the main chords, under identifiers of their own.
        for (const char *identifier : {"leftHalf", "nextDisplay", "nextDisplay.alternate", "previousDisplay.alternate"})
            QVERIFY2(registrar.registered.contains(identifier), qPrintable(identifier));
        QVERIFY(!registrar.registered.contains("clipboardHistory"));
        QCOMPARE(registrar.registered.value("nextDisplay.alternate").chord, AppSettings::alternateShortcuts().value("nextDisplay"));

        enabled = {ModuleID("clipboardHistory")};
        registry.refresh();
        registrar.calls.clear();
        coordinator.apply();
        // The module that now runs brings no registered hot key, so nothing may be left over,
        // second chords included.
        QVERIFY(registrar.registered.isEmpty());
        QVERIFY(registrar.calls.contains("unregister nextDisplay.alternate"));
        QVERIFY(!registrar.press(AppSettings::alternateShortcuts().value("nextDisplay")));
    }
};

// Runs the slots with a core application only, as nothing here needs a window or a display.
QTEST_GUILESS_MAIN(HotKeyCoordinatorTest)
#include "HotKeyCoordinatorTest.moc"
