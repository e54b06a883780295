// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyChanges.h"

#include "AppSettings.h"
#include "FakeHotKeyRegistering.h"
#include "HotKeyCoordinator.h"

#include "defaults/MemoryDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace
{
// Checks that changing a hot key either takes effect everywhere or leaves the old state in place:
// in the registrar that holds the chords, in the stored shortcut table and in the set of
// conflicts. HotKeyCoordinator registers what the settings hold, and HotKeyChanges works on the
// same registrar, settings and groups to change one identifier or reset several. A test marks
// chords as taken in the fake registrar to force a refusal, then compares the reason, the
// registration and the table. A hot key may bring companions, whose chords have defaults of their
// own until one is chosen.
constexpr quint32 keyTab = 48;
constexpr quint32 leftArrow = 123;
constexpr quint32 rightArrow = 124;
// Reasons print option as Alt and command as Super, so this with the right arrow reads
// "Ctrl+Alt+Right", and controlCommand with the left arrow reads "Ctrl+Super+Left".
constexpr quint64 controlOption = KeyChord::control | KeyChord::option;
constexpr quint64 controlCommand = KeyChord::control | KeyChord::command;

const KeyChord leftHalf{leftArrow, controlOption};
const KeyChord rightHalf{rightArrow, controlOption};
const KeyChord superLeft{leftArrow, controlCommand};
const KeyChord superRight{rightArrow, controlCommand};
const KeyChord nextDisplay{rightArrow, controlOption | KeyChord::command};
const KeyChord nextDisplayAlternate{rightArrow, controlOption | KeyChord::shift};
const KeyChord altTab{keyTab, KeyChord::option};
const KeyChord controlTab{keyTab, KeyChord::control};

// Shift is OR-ed in, so a chord that already has it comes back unchanged. Alt+Tab becomes
// Alt+Shift+Tab, the switcher's default reverse.
KeyChord withShift(const KeyChord &chord)
{
    return {chord.keyCode, chord.modifiersRawValue | KeyChord::shift};
}

// The hot keys of a window manager and a switcher, as their modules give them.
struct Fixture {
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    FakeHotKeyRegistering registrar;
    // Both flags are read each time groups is called. A test that turns a module off after
    // construction has to call apply() again before the registrar follows.
    bool windowsRun = true;
    bool switcherRuns = true;
    QHash<QString, int> fired;
    HotKeyCoordinator::Groups groups = [this] {
        // Gives a handler that counts presses under the identifier. The binding builders below
        // copy count, as they live on after this call has returned.
        auto count = [this](const QString &identifier) { return [this, identifier] { ++fired[identifier]; }; };
        // The alternate's default is fixed and does not depend on the chord passed in. Both
        // bindings count as "nextDisplay", so a press of either is the same action.
        const ModuleHotKey next{"nextDisplay", {"nextDisplay.alternate"}, [count](const KeyChord &chord) {
                                    return QList<HotKeyBinding>{{"nextDisplay.alternate", nextDisplayAlternate, count("nextDisplay")},
                                                                {"nextDisplay", chord, count("nextDisplay")}};
                                },
                                "Next Display"};
        // The reverse is worked out from the forward chord: Ctrl+Tab brings Ctrl+Shift+Tab. No
        // title is given here, so a conflict names the group, "Alt-Tab Window Switching".
        const ModuleHotKey switcher{"switcher", {"switcher.reverse"}, [count](const KeyChord &chord) {
                                        return QList<HotKeyBinding>{{"switcher", chord, count("switcher")},
                                                                    {"switcher.reverse", withShift(chord), count("switcher.reverse")}};
                                    }};
        return QList<HotKeyCoordinator::Group>{
            {windowsRun,
             {{"leftHalf", {}, ModuleHotKey::singleBinding("leftHalf", count("leftHalf")), "Left Half"},
              {"rightHalf", {}, ModuleHotKey::singleBinding("rightHalf", count("rightHalf")), "Right Half"}, next},
             "Window Manager"},
            {switcherRuns, {switcher}, "Alt-Tab Window Switching"},
        };
    };
    // The coordinator and the changes share one registrar and one table, and come after them
    // because members are initialised in declaration order.
    HotKeyCoordinator coordinator{registrar, settings, groups};
    HotKeyChanges changes{registrar, settings, groups};

    Fixture()
    {
        // Neither companion has an entry, so "nextDisplay.alternate" and "switcher.reverse" start
        // on their defaults.
        settings.setShortcuts({{"leftHalf", leftHalf}, {"rightHalf", rightHalf}, {"nextDisplay", nextDisplay}, {"switcher", altTab}});
        coordinator.apply();
        // Forgets the calls of the setup, so a test sees only what its own change asks of the
        // registrar.
        registrar.calls.clear();
    }

    // Empty when nothing is registered under the identifier, which keeps that case apart from a
    // registered chord with default values.
    [[nodiscard]] std::optional<KeyChord> registeredChord(const QString &identifier) const
    {
        const auto found = registrar.registered.constFind(identifier);
        return found == registrar.registered.cend() ? std::nullopt : std::optional(found->chord);
    }
};
} // namespace

class HotKeyChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row makes one change from the fixture's starting state and gives the state to expect
    // afterwards. An empty reason means the change is accepted. The last two columns differ where
    // registration and table part ways: a stopped module stores a chord without registering it,
    // and a companion on its default is registered without being stored.
    void change_data()
    {
        QTest::addColumn<QString>("identifier");
        // No value asks for the hot key to be cleared.
        QTest::addColumn<std::optional<KeyChord>>("chord");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QSet<KeyChord>>("taken");
        QTest::addColumn<QString>("reason");
        // What the identifier is registered with afterwards, and what the table keeps under it.
        QTest::addColumn<std::optional<KeyChord>>("registered");
        QTest::addColumn<std::optional<KeyChord>>("stored");

        const auto none = std::optional<KeyChord>();
        QTest::newRow("accepted") << "leftHalf" << std::optional(superLeft) << true << QSet<KeyChord>{} << QString()
                                  << std::optional(superLeft) << std::optional(superLeft);
        QTest::newRow("refused by another client: old chord kept")
            << "leftHalf" << std::optional(superLeft) << true << QSet<KeyChord>{superLeft}
            << "Ctrl+Super+Left is used by the window manager or another app." << std::optional(leftHalf) << std::optional(leftHalf);
        // Nothing is marked as taken here: the clash is found among our own hot keys, so the
        // reason can name the holder by its title.
        QTest::newRow("held by another of ours") << "leftHalf" << std::optional(rightHalf) << true << QSet<KeyChord>{}
                                                 << "Ctrl+Alt+Right is used by Right Half." << std::optional(leftHalf) << std::optional(leftHalf);
        // A companion is reported under the title of the hot key it belongs to.
        QTest::newRow("held by a companion of ours")
            << "leftHalf" << std::optional(nextDisplayAlternate) << true << QSet<KeyChord>{}
            << "Ctrl+Alt+Shift+Right is used by Next Display." << std::optional(leftHalf) << std::optional(leftHalf);
        // Alt+Shift+Tab is in no table entry, only derived from Alt+Tab, so the check has to look
        // at the bindings and not just at stored chords.
        QTest::newRow("held by a module without a title of its keys")
            << "leftHalf" << std::optional(withShift(altTab)) << true << QSet<KeyChord>{}
            << "Alt+Shift+Tab is used by Alt-Tab Window Switching." << std::optional(leftHalf) << std::optional(leftHalf);
        // Clearing a main hot key removes its entry, unlike clearing a companion below.
        QTest::newRow("cleared") << "leftHalf" << none << true << QSet<KeyChord>{} << QString() << none << none;
        // The chord is tried and then stored for the time the module runs, while nothing stays
        // registered under leftHalf.
        QTest::newRow("module not running: probed") << "leftHalf" << std::optional(superLeft) << false << QSet<KeyChord>{}
                                                    << QString() << none << std::optional(superLeft);
        QTest::newRow("module not running: taken chord refused")
            << "leftHalf" << std::optional(superLeft) << false << QSet<KeyChord>{superLeft}
            << "Ctrl+Super+Left is used by the window manager or another app." << none << std::optional(leftHalf);
        QTest::newRow("companion chosen") << "nextDisplay.alternate" << std::optional(superRight) << true << QSet<KeyChord>{}
                                          << QString() << std::optional(superRight) << std::optional(superRight);
        // Stored as an empty chord on purpose of meaning "none": without an entry the companion
        // would fall back to its default.
        QTest::newRow("companion cleared") << "nextDisplay.alternate" << none << true << QSet<KeyChord>{} << QString() << none
                                           << std::optional(KeyChord{});
        // The derived Alt+Shift+Tab stays registered, and the refused choice leaves no entry
        // behind.
        QTest::newRow("companion refused") << "switcher.reverse" << std::optional(controlTab) << true << QSet<KeyChord>{controlTab}
                                           << "Ctrl+Tab is used by the window manager or another app."
                                           << std::optional(withShift(altTab)) << none;
    }

    void change()
    {
        QFETCH(QString, identifier);
        QFETCH(std::optional<KeyChord>, chord);
        QFETCH(bool, runs);
        QFETCH(QSet<KeyChord>, taken);
        QFETCH(QString, reason);
        QFETCH(std::optional<KeyChord>, registered);
        QFETCH(std::optional<KeyChord>, stored);

        Fixture f;
        f.windowsRun = f.switcherRuns = runs;
        if (!runs) {
            // The fixture has registered both groups by now, so a second apply lets a stopped
            // module's chords go before the change is tried.
            f.coordinator.apply();
            f.registrar.calls.clear();
        }
        // Set only after the setup, so the initial registrations are not refused.
        f.registrar.taken = taken;
        const HotKeyChanges::Outcome outcome = f.changes.change(identifier, chord);

        QCOMPARE(outcome.reason, reason);
        QCOMPARE(outcome.isAccepted, reason.isEmpty());
        QCOMPARE(f.registeredChord(identifier), registered);
        // value() gives an empty chord for a missing key, so contains() is asked first to tell "no
        // entry" from a stored empty chord.
        QCOMPARE(f.settings.shortcuts().contains(identifier) ? std::optional(f.settings.shortcuts().value(identifier)) : std::nullopt,
                 stored);
        QCOMPARE(f.changes.chord(identifier), reason.isEmpty() ? chord : f.changes.chord(identifier));
        // A probe leaves nothing behind, and a stopped module's chord is never registered.
        QVERIFY(!f.registrar.registered.contains(HotKeyChanges::probeIdentifier));
        // Both rows with a stopped module ask for superLeft, hence the fixed text. A running
        // module registers the chord under its own identifier and needs no probe.
        QCOMPARE(f.registrar.calls.contains("register tavikly.probe Ctrl+Super+Left"), !runs);
        // Nothing else changed hands.
        if (runs)
            QCOMPARE(f.registeredChord(QStringLiteral("rightHalf")), std::optional(rightHalf));
    }

    void refusedBindingPutsTheOthersBack()
    {
        Fixture f;
        // The switcher's new forward chord is free, its reverse is not.
        f.registrar.taken = {withShift(controlTab)};
        // One change moves two bindings. Ctrl+Tab could be had, but Ctrl+Shift+Tab is refused, so
        // the first must be undone and both go back to the Alt+Tab pair.
        const auto outcome = f.changes.change("switcher", controlTab);
        QCOMPARE(outcome.reason, QStringLiteral("Ctrl+Shift+Tab is used by the window manager or another app."));
        QCOMPARE(f.registeredChord("switcher"), std::optional(altTab));
        QCOMPARE(f.registeredChord("switcher.reverse"), std::optional(withShift(altTab)));
        // A press shows that the handler came back along with the chord.
        QVERIFY(f.registrar.press(altTab));
        QCOMPARE(f.fired.value("switcher"), 1);
        QCOMPARE(f.settings.shortcuts().value("switcher"), altTab);
    }

    void acceptedChangeLeavesTheConflictsAndIsPressed()
    {
        Fixture f;
        // With its stored chord taken, the second apply records leftHalf as a conflict, which the
        // change then has to clear.
        f.registrar.taken = {leftHalf};
        f.coordinator.apply();
        QCOMPARE(f.settings.shortcutConflicts(), QSet<QString>{"leftHalf"});
        QSignalSpy changed(&f.changes, &HotKeyChanges::chordsChanged);

        QVERIFY(f.changes.change("leftHalf", superLeft).isAccepted);
        QVERIFY(f.settings.shortcutConflicts().isEmpty());
        QVERIFY(!changed.isEmpty());
        QVERIFY(f.registrar.press(superLeft));
        QCOMPARE(f.fired.value("leftHalf"), 1);
        // The next apply keeps what was chosen.
        f.coordinator.apply();
        QCOMPARE(f.registeredChord("leftHalf"), std::optional(superLeft));
    }

    void chosenChordsSurviveARestart()
    {
        Fixture f;
        // The two ways of clearing are both stored here: leftHalf loses its entry, while
        // "switcher.reverse" keeps an empty chord. After a restart each must mean that there is no
        // hot key.
        QVERIFY(f.changes.change("leftHalf", std::nullopt).isAccepted);
        QVERIFY(f.changes.change("nextDisplay.alternate", superRight).isAccepted);
        QVERIFY(f.changes.change("switcher.reverse", std::nullopt).isAccepted);

        // A new start over the same store: the cleared hot key does not come back as its default.
        AppSettings restarted(f.defaults);
        QVERIFY(!restarted.shortcuts().contains("leftHalf"));
        FakeHotKeyRegistering registrar;
        // The new registrar starts empty, so whatever it holds after apply() comes from the store.
        // The groups still belong to f, which outlives this coordinator.
        HotKeyCoordinator coordinator(registrar, restarted, f.groups);
        coordinator.apply();
        QVERIFY(!registrar.registered.contains("leftHalf"));
        QVERIFY(!registrar.registered.contains("switcher.reverse"));
        QCOMPARE(registrar.registered.value("nextDisplay.alternate").chord, superRight);
        QCOMPARE(registrar.registered.value("rightHalf").chord, rightHalf);
        QVERIFY(restarted.shortcutConflicts().isEmpty());
    }

    void companionsDefaultToTheModulesChord()
    {
        Fixture f;
        // With no entry in the table, chord() answers with what the module's binding gives for the
        // current main chord.
        QCOMPARE(f.changes.chord("nextDisplay.alternate"), std::optional(nextDisplayAlternate));
        QCOMPARE(f.changes.chord("switcher.reverse"), std::optional(withShift(altTab)));
        // The reverse follows the forward chord until it is chosen itself.
        QVERIFY(f.changes.change("switcher", controlTab).isAccepted);
        QCOMPARE(f.changes.chord("switcher.reverse"), std::optional(withShift(controlTab)));
        // The derived chord has moved in the registrar too, not just in what chord() reports.
        QCOMPARE(f.registeredChord("switcher.reverse"), std::optional(withShift(controlTab)));
    }

    void resetWithOneRefused()
    {
        Fixture f;
        // A third chord, as superLeft and superRight go to the two halves and a shared one would
        // be refused.
        const KeyChord superUp{126, controlCommand};
        QVERIFY(f.changes.change("leftHalf", superLeft).isAccepted);
        QVERIFY(f.changes.change("rightHalf", superRight).isAccepted);
        QVERIFY(f.changes.change("nextDisplay.alternate", superUp).isAccepted);
        // Marked as taken only once rightHalf has moved off it, so the refusal strikes the reset
        // and not the changes above.
        f.registrar.taken = {rightHalf};

        // One refusal does not stop the rest: the list has a single reason, while the other two go
        // back to their defaults.
        const QStringList reasons = f.changes.resetToDefaults({"leftHalf", "rightHalf", "nextDisplay.alternate"});
        QCOMPARE(reasons, QStringList{"Ctrl+Alt+Right is used by the window manager or another app."});
        QCOMPARE(f.registeredChord("leftHalf"), std::optional(leftHalf));
        // The refused hot key keeps the chord it had before the reset, in the registrar and in the
        // table, and is not left without one.
        QCOMPARE(f.registeredChord("rightHalf"), std::optional(superRight));
        QCOMPARE(f.settings.shortcuts().value("rightHalf"), superRight);
        // A companion back on its default leaves the table and takes the module's chord again.
        QVERIFY(!f.settings.shortcuts().contains("nextDisplay.alternate"));
        QCOMPARE(f.registeredChord("nextDisplay.alternate"), std::optional(nextDisplayAlternate));
    }

    void resetFreesChordsTheSectionSwapped()
    {
        Fixture f;
        QVERIFY(f.changes.change("leftHalf", superLeft).isAccepted);
        // Accepted because leftHalf has just left Ctrl+Alt+Left for superLeft.
        QVERIFY(f.changes.change("rightHalf", leftHalf).isAccepted);
        // Left Half's default is held by Right Half until that one is back on its own.
        QVERIFY(f.changes.resetToDefaults({"leftHalf", "rightHalf"}).isEmpty());
        QCOMPARE(f.registeredChord("leftHalf"), std::optional(leftHalf));
        QCOMPARE(f.registeredChord("rightHalf"), std::optional(rightHalf));
    }
};

QTEST_GUILESS_MAIN(HotKeyChangesTest)

#include "HotKeyChangesTest.moc"
