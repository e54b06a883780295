// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyChanges.h"

#include "AppSettings.h"
#include "HotKeyCoordinator.h"
#include "HotKeyService.h"
#include "ManualScheduler.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "defaults/MemoryDefaults.h"
#include "hotkeys/KeyCodeTable.h"
#include "hotkeys/X11GlobalHotKeys.h"
#include "xcb/XcbDisplay.h"

#include <QTest>

#include <X11/keysym.h>

namespace
{
// Repeats the central cases of a hot key change with real X11 key grabs, where extra XTestKeyboard
// clients play the other applications. Another client grabs a chord, the change is asked for, and
// keys are then tapped to see which chord still reaches the handler. That a chord has been let go
// is shown by another client's grab of it succeeding.
constexpr quint32 keyA = 0;
constexpr quint32 keyS = 1;
constexpr quint32 keyD = 2;
// The modifiers of the three chords below as an X mask. The other clients grab with it, and a
// clash arises only if both forms mean the same keys.
constexpr uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
const KeyChord controlOptionA{keyA, KeyChord::control | KeyChord::option};
const KeyChord controlOptionS{keyS, KeyChord::control | KeyChord::option};
const KeyChord controlOptionD{keyD, KeyChord::control | KeyChord::option};

// The real service on the session's X server, one hot key of a module that runs and one of a
// module that does not.
struct Session {
    ManualScheduler scheduler;
    HotKeyService service{scheduler, std::make_unique<X11GlobalHotKeys>(XcbDisplay())};
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    XTestKeyboard keyboard;
    int fired = 0;
    HotKeyCoordinator::Groups groups = [this] {
        return QList<HotKeyCoordinator::Group>{
            {true, {{"leftHalf", {}, ModuleHotKey::singleBinding("leftHalf", [this] { ++fired; }), "Left Half"}}},
            {false, {{"shelf", {}, ModuleHotKey::singleBinding("shelf", [] {})}}, "Tavikly Shelf"},
        };
    };
    HotKeyCoordinator coordinator{service, settings, groups};
    HotKeyChanges changes{service, settings, groups};

    Session()
    {
        // Only leftHalf gets registered: shelf has no chord yet and its group is not running.
        settings.setShortcuts({{"leftHalf", controlOptionA}});
        coordinator.apply();
    }

    // Only for key codes the table has a keysym for, since the result is dereferenced at once.
    xcb_keycode_t keycodeOf(quint32 keyCode) { return keyboard.keycode(*KeyCodeTable::keysym(keyCode)); }

    //! Whether tapping \a chord runs Left Half.
    bool performs(const KeyChord &chord)
    {
        // Reset first, so a press from an earlier call cannot count for this one.
        fired = 0;
        // Ctrl and Alt are fixed and only the key comes from the chord, so this can answer only
        // for chords with exactly those two modifiers.
        keyboard.tap({XK_Control_L, XK_Alt_L}, keycodeOf(chord.keyCode));
        // The key event comes back from the X server later and the handler waits in the scheduler,
        // so the scheduler is run on each try until the handler fires or waitFor() gives up.
        return X11Fixture::waitFor([&] {
            scheduler.runPending();
            return fired > 0;
        });
    }
};
} // namespace

class HotKeyChangesX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("grabs keys on the display, so it runs only inside scripts/test-session");
    }

    void chordAnotherClientHoldsIsRefusedAndTheOldOneWorks()
    {
        Session s;
        XTestKeyboard other;
        // The grab has to succeed (status 0), or the refusal below would prove nothing.
        QCOMPARE(other.grab(s.keycodeOf(keyS), controlAlt), 0);

        const HotKeyChanges::Outcome refused = s.changes.change("leftHalf", controlOptionS);
        QCOMPARE(refused.reason, QStringLiteral("Ctrl+Alt+S is used by the window manager or another app."));
        QCOMPARE(s.settings.shortcuts().value("leftHalf"), controlOptionA);
        QVERIFY(s.performs(controlOptionA));

        QVERIFY(s.changes.change("leftHalf", controlOptionD).isAccepted);
        QVERIFY(s.performs(controlOptionD));
        // The old chord is let go: another client may have it now.
        XTestKeyboard third;
        // X refuses a key combination that another client has grabbed, so status 0 means the
        // service has released Ctrl+Alt+A.
        QCOMPARE(third.grab(s.keycodeOf(keyA), controlAlt), 0);
    }

    void stoppedModuleProbesTheChord()
    {
        Session s;
        XTestKeyboard other;
        QCOMPARE(other.grab(s.keycodeOf(keyS), controlAlt), 0);
        // The service holds no chord for a stopped module, so only trying the grab can reveal the
        // other client.
        QCOMPARE(s.changes.change("shelf", controlOptionS).reason, QStringLiteral("Ctrl+Alt+S is used by the window manager or another app."));

        // A free chord is kept, and let go again: nothing of ours holds it while the module is off.
        QVERIFY(s.changes.change("shelf", controlOptionD).isAccepted);
        QCOMPARE(s.settings.shortcuts().value("shelf"), controlOptionD);
        XTestKeyboard third;
        QCOMPARE(third.grab(s.keycodeOf(keyD), controlAlt), 0);
    }
};

QTEST_GUILESS_MAIN(HotKeyChangesX11Test)
#include "HotKeyChangesX11Test.moc"
