// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyService.h"

#include "ManualScheduler.h"
#include "TavikError.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "hotkeys/KeyCodeTable.h"
#include "hotkeys/X11GlobalHotKeys.h"
#include "xcb/XcbDisplay.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include "TavikErrorTesting.h"

#include <QTest>

#include <X11/keysym.h>

#include <algorithm>

using Fired = QHash<QString, int>;

namespace
{
// These numbers are what a KeyChord carries, not X keycodes. Session::keycodeOf() turns them into
// a keysym and then into a keycode of the running server. Zero is a real key here.
constexpr quint32 keyA = 0;
constexpr quint32 keyS = 1;
constexpr quint32 keyD = 2;
constexpr quint32 keyQ = 12;
constexpr quint32 keyM = 46;
constexpr quint32 rightArrow = 124;
constexpr quint32 f5 = 96;
// A bit of KeyChord's modifier value, unrelated to XCB_MOD_MASK_LOCK, which is the X server's own
// bit for the same lock.
constexpr quint64 capsLock = 0x10000;
// The X form of control and option, for grabs made directly by other clients: 4 | 8 = 12, or 14
// with the lock bit (2) added.
constexpr uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

const KeyChord controlOptionA{keyA, KeyChord::control | KeyChord::option};
const KeyChord controlOptionS{keyS, KeyChord::control | KeyChord::option};
const KeyChord controlOptionD{keyD, KeyChord::control | KeyChord::option};
// Pressed after a chord that should do nothing: once its call is posted, every earlier press has been read.
const KeyChord marker{keyM, KeyChord::control | KeyChord::option | KeyChord::shift};

// Lists the keysyms to hold down for a chord's modifiers, using the left-hand keys. Bits outside
// these four, such as capsLock, add no key.
QList<xcb_keysym_t> modifierKeys(quint64 flags)
{
    QList<xcb_keysym_t> keys;
    if (flags & KeyChord::control)
        keys << XK_Control_L;
    if (flags & KeyChord::option)
        keys << XK_Alt_L;
    if (flags & KeyChord::shift)
        keys << XK_Shift_L;
    if (flags & KeyChord::command)
        keys << XK_Super_L;
    return keys;
}


// Counts the layer's notes of auto-repeats it ignored.
int ignoredRepeats = 0;
// Holds what qInstallMessageHandler returned, so that countRepeats can pass on the messages it
// does not count and the test can put the handler back.
QtMessageHandler previousHandler = nullptr;
// Qt takes a plain function pointer here, which cannot capture, so the counter lives at namespace
// scope. A counted message is swallowed.
void countRepeats(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Both the category and the start of the text must match. If the layer's wording changes,
    // nothing is counted and autoRepeatDoesNotFireAgain times out.
    if (qstrcmp(context.category, "tavikly.platform.hotkeys") == 0 && message.startsWith(QLatin1String("Ignored an auto-repeat")))
        ++ignoredRepeats;
    else
        previousHandler(type, context, message);
}

// The real service on the session's X server, with a scheduler the test runs by hand.
struct Session {
    // Must stay above the service: members are built in this order and destroyed in reverse, and
    // the service is constructed from the scheduler.
    ManualScheduler scheduler;
    HotKeyService service{scheduler, std::make_unique<X11GlobalHotKeys>(XcbDisplay())};
    XTestKeyboard keyboard;
    QHash<QString, int> fired;

    // The marker is registered before the test's own chords, so press() works in a Session without
    // further setup.
    Session() { service.registerHotKey("marker", marker, handler("marker")); }

    // Counts runs under the given name, which need not be the identifier registered. The lambda
    // keeps a pointer to this Session, so the Session must stay where it is while handlers can
    // run.
    HotKeyRegistering::Handler handler(const QString &name)
    {
        return [this, name] { ++fired[name]; };
    }

    // The lookup result is dereferenced unchecked, so the key code must be one that KeyCodeTable
    // knows.
    xcb_keycode_t keycodeOf(quint32 keyCode) { return keyboard.keycode(*KeyCodeTable::keysym(keyCode)); }

    void tap(const KeyChord &chord) { keyboard.tap(modifierKeys(chord.modifiersRawValue), keycodeOf(chord.keyCode)); }

    /*!
     * Taps \a chord, then the marker, and returns how often each handler fired (the marker left
     * out). Presses are read in order, so once the marker's handler has run, the chord's press
     * has been read too. Empty when the marker never fired.
     */
    std::optional<QHash<QString, int>> press(const KeyChord &chord)
    {
        // Drops the counts of earlier presses, so the result covers this chord alone.
        fired.clear();
        tap(chord);
        tap(marker);
        // Handlers run only when the scheduler is run, so the polled condition does that itself. A
        // timeout gives nullopt, which differs from an empty hash: a comparison with Fired{}
        // passes only if the marker arrived and nothing else fired.
        if (!X11Fixture::waitFor([&] {
                scheduler.runPending();
                return fired.contains("marker");
            }))
            return std::nullopt;
        // With "action" on the chord, fired is {action: 1, marker: 1} here and the caller gets
        // {action: 1}.
        QHash<QString, int> result = fired;
        result.remove("marker");
        return result;
    }
};
} // namespace

// Runs HotKeyService with its X11 backend against a real X server. Keys are pressed through
// XTestKeyboard, the service reads them and posts handler calls to a ManualScheduler, and the test
// decides when those calls run. Further XTestKeyboard objects play other programs: they take
// chords first to provoke a conflict, or grab them afterwards to prove that they were released.
// Each test builds its own Session, but the server's key map, locks and held keys are shared, so
// tests that change those restore them through scope guards.
class HotKeyServiceX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test in the class. Only the variable's presence counts, not its
        // value.
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("grabs keys on the display, so it runs only inside scripts/test-session");
    }

    void pressRunsTheHandlerOnALaterTurn_data()
    {
        QTest::addColumn<KeyChord>("chord");
        QTest::newRow("control option A") << controlOptionA;
        QTest::newRow("option shift right arrow") << KeyChord{rightArrow, KeyChord::option | KeyChord::shift};
        QTest::newRow("command F5") << KeyChord{f5, KeyChord::command};
        QTest::newRow("all four modifiers") << KeyChord{keyS, KeyChord::modifierMask};
    }

    // Checks the two steps apart: reading the press posts a call, and running the scheduler makes
    // it. Flipping shift with XOR then gives a near miss for each row, adding shift where the
    // chord lacks it and removing it where it is present.
    void pressRunsTheHandlerOnALaterTurn()
    {
        QFETCH(KeyChord, chord);
        Session s;
        QVERIFY(s.keyboard.isConnected());
        s.service.registerHotKey("action", chord, s.handler("action"));

        s.tap(chord);
        // Waits for the posted call without running it, so the check that follows can still find
        // fired empty.
        QVERIFY(X11Fixture::waitFor([&] { return s.scheduler.pendingCount() > 0; }));
        // Read and posted, but not yet run.
        QVERIFY(s.fired.isEmpty());
        s.scheduler.runPending();
        QCOMPARE(s.fired, (Fired{{"action", 1}}));

        // Only the exact modifiers fire it.
        QCOMPARE(s.press(KeyChord{chord.keyCode, chord.modifiersRawValue ^ KeyChord::shift}), Fired{});
        // The near miss must not have disturbed the grab, so the exact chord fires once more.
        QCOMPARE(s.press(chord), (Fired{{"action", 1}}));
    }

    void chordTakenByAnotherClient_data()
    {
        // The column type must match exactly. Combining masks with | yields an int, hence the cast
        // back to uint16_t in the second row.
        QTest::addColumn<uint16_t>("takenModifiers");
        QTest::newRow("the chord itself") << controlAlt;
        // Only one of the lock variants is taken: the chord is refused as a whole, and the
        // variants that were free are let go again.
        QTest::newRow("its caps lock variant") << uint16_t(controlAlt | XCB_MOD_MASK_LOCK);
    }

    void chordTakenByAnotherClient()
    {
        QFETCH(uint16_t, takenModifiers);
        Session s;
        // Stays alive to the end of the test, so its grab is in force for all the checks below.
        auto other = std::make_unique<XTestKeyboard>();
        const xcb_keycode_t keycode = s.keycodeOf(keyD);
        // grab() gives 0 when the server accepted it.
        QCOMPARE(other->grab(keycode, takenModifiers), 0);

        const auto error = errorOf([&] { s.service.registerHotKey("action", controlOptionD, s.handler("action")); });
        QCOMPARE(error, std::optional(TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+D"))));
        QCOMPARE(error->message(), QStringLiteral("The shortcut Ctrl+Alt+D is already used by the desktop or another application."));
        XTestKeyboard third;
        // Proves that the refused registration kept neither variant, skipping the one the other
        // client holds. With 12 taken, 14 must be free; with 14 taken, 12 must be free.
        for (const uint16_t lock : {0, int(XCB_MOD_MASK_LOCK)}) {
            if ((controlAlt | lock) != takenModifiers)
                QCOMPARE(third.grab(keycode, controlAlt | lock), 0);
        }
        QCOMPARE(s.press(controlOptionD), Fired{});
    }

    void chordFreedByAnotherClientRegisters()
    {
        Session s;
        const xcb_keycode_t keycode = s.keycodeOf(keyD);
        {
            // The inner scope ends this client, and its grab with it, before the second attempt.
            XTestKeyboard other;
            QCOMPARE(other.grab(keycode, controlAlt), 0);
            QVERIFY(errorOf([&] { s.service.registerHotKey("action", controlOptionD, s.handler("action")); }));
        }
        // The earlier refusal must leave nothing behind that blocks the same identifier and chord.
        s.service.registerHotKey("action", controlOptionD, s.handler("action"));
        QCOMPARE(s.press(controlOptionD), (Fired{{"action", 1}}));
    }

    void unregisteringReleasesTheGrab()
    {
        Session s;
        s.service.registerHotKey("action", controlOptionD, s.handler("action"));
        QCOMPARE(s.press(controlOptionD), (Fired{{"action", 1}}));
        s.service.unregisterHotKey("action");

        XTestKeyboard other;
        const xcb_keycode_t keycode = s.keycodeOf(keyD);
        // Nothing waits between unregistering and this grab, so the release must have reached the
        // server by the time unregisterHotKey returns. Both lock variants are tried because each
        // is a grab of its own.
        QCOMPARE(other.grab(keycode, controlAlt), 0);
        QCOMPARE(other.grab(keycode, controlAlt | XCB_MOD_MASK_LOCK), 0);
        QCOMPARE(s.press(controlOptionD), Fired{});
    }

    void refusedChangeKeepsTheOldChord()
    {
        Session s;
        XTestKeyboard other;
        // Taken before the service asks for it, so the change from A to S below must fail.
        QCOMPARE(other.grab(s.keycodeOf(keyS), controlAlt), 0);
        s.service.registerHotKey("action", controlOptionA, s.handler("action"));
        const auto error = errorOf([&] { s.service.registerHotKey("action", controlOptionS, s.handler("action")); });
        QCOMPARE(error, std::optional(TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+S"))));
        // The old chord must still work after the failed change, with its handler in place.
        QCOMPARE(s.press(controlOptionA), (Fired{{"action", 1}}));
        QCOMPARE(s.press(controlOptionS), Fired{});
    }

    void acceptedChangeMovesTheHotKey()
    {
        Session s;
        // One identifier with two handler names: the result shows both that the chord moved and
        // that the new handler replaced the old one.
        s.service.registerHotKey("action", controlOptionA, s.handler("old"));
        s.service.registerHotKey("action", controlOptionS, s.handler("new"));
        QCOMPARE(s.press(controlOptionA), Fired{});
        QCOMPARE(s.press(controlOptionS), (Fired{{"new", 1}}));
        // The old chord is free again for other programs.
        XTestKeyboard other;
        QCOMPARE(other.grab(s.keycodeOf(keyA), controlAlt), 0);
    }

    void chordHeldUnderAnotherIdentifier_data()
    {
        QTest::addColumn<KeyChord>("second");
        QTest::newRow("the same chord") << controlOptionA;
        // Lock bits are not grabbed, so this is the same hot key.
        QTest::newRow("with the caps lock bit") << KeyChord{keyA, controlOptionA.modifiersRawValue | capsLock};
    }

    void chordHeldUnderAnotherIdentifier()
    {
        // The server would let us grab it twice; the second identifier must not silently share it.
        QFETCH(KeyChord, second);
        Session s;
        s.service.registerHotKey("first", controlOptionA, s.handler("first"));
        // The conflict is reported although no other program is involved, with the same error as
        // for a foreign grab and without the lock bit in the chord's name.
        const auto error = errorOf([&] { s.service.registerHotKey("second", second, s.handler("second")); });
        QCOMPARE(error, std::optional(TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+A"))));
        QCOMPARE(s.press(controlOptionA), (Fired{{"first", 1}}));
        // Unregistering the refused identifier leaves the first one alone.
        s.service.unregisterHotKey("second");
        QCOMPARE(s.press(controlOptionA), (Fired{{"first", 1}}));
    }

    void locksDoNotHideTheChord_data()
    {
        QTest::addColumn<QList<xcb_keysym_t>>("locks");
        QTest::newRow("caps lock") << QList<xcb_keysym_t>{XK_Caps_Lock};
        QTest::newRow("num lock") << QList<xcb_keysym_t>{XK_Num_Lock};
        QTest::newRow("both") << QList<xcb_keysym_t>{XK_Caps_Lock, XK_Num_Lock};
    }

    void locksDoNotHideTheChord()
    {
        QFETCH(QList<xcb_keysym_t>, locks);
        Session s;
        s.service.registerHotKey("action", controlOptionA, s.handler("action"));

        // The state before any toggling, used both to see which lock bits came on and to check
        // that they went off again.
        const uint16_t before = s.keyboard.modifierState();
        // A tap flips a lock, so the same lambda turns the locks on and later off.
        const auto toggleLocks = [&] {
            for (const xcb_keysym_t lock : locks)
                s.keyboard.tap({}, s.keyboard.keycode(lock));
        };
        toggleLocks();
        // Runs on a failed check too; a lock left on would carry over into later tests. It is
        // declared after the Session and so runs while the keyboard still exists.
        const auto locksOff = qScopeGuard([&] {
            toggleLocks();
            QCOMPARE(s.keyboard.modifierState(), before);
        });
        // Counts the modifier bits that are set now but were not before. One lock must add one bit
        // and both must add two, so the press below is made with the locks really on.
        QVERIFY(X11Fixture::waitFor([&] {
            return qPopulationCount(quint16(s.keyboard.modifierState() & ~before)) == locks.size();
        }));

        QCOMPARE(s.press(controlOptionA), (Fired{{"action", 1}}));
    }

    void keyboardMappingChangeMovesTheGrab()
    {
        Session s;
        const KeyChord chord{keyQ, KeyChord::control | KeyChord::option};
        s.service.registerHotKey("action", chord, s.handler("action"));
        xcb_connection_t *c = s.keyboard.connection();
        const xcb_setup_t *setup = xcb_get_setup(c);
        // Both ends are included: keycodes 8 to 255 make 248.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        // The reply is allocated with malloc and must go to free. keysyms points into it, so it
        // has to outlive each use of row().
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr), &std::free);
        QVERIFY(mapping);
        const int width = mapping->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        // Copies one key's symbols out of the flat table. With a lowest keycode of 8 and a width
        // of 7, keycode 10 starts at index 14.
        const auto row = [&](xcb_keycode_t keycode) {
            const xcb_keysym_t *first = keysyms + (keycode - setup->min_keycode) * width;
            return std::vector<xcb_keysym_t>(first, first + width);
        };

        // Move the Q key's symbols to a key that has none.
        const xcb_keycode_t oldKey = s.keycodeOf(keyQ);
        // Zero means none found, which is unambiguous because X keycodes start at 8.
        xcb_keycode_t newKey = 0;
        // The counter is an int because an 8-bit keycode would wrap to 0 after 255 and the loop
        // might not end.
        for (int keycode = setup->min_keycode; keycode <= setup->max_keycode && newKey == 0; ++keycode) {
            const auto symbols = row(keycode);
            if (std::all_of(symbols.begin(), symbols.end(), [](xcb_keysym_t k) { return k == XCB_NO_SYMBOL; }))
                newKey = keycode;
        }
        QVERIFY(oldKey != 0 && newKey != 0);
        const std::vector<xcb_keysym_t> qRow = row(oldKey);
        const std::vector<xcb_keysym_t> emptyRow(width, XCB_NO_SYMBOL);
        const auto setRow = [&](xcb_keycode_t keycode, const std::vector<xcb_keysym_t> &symbols) {
            xcb_change_keyboard_mapping(c, 1, keycode, width, symbols.data());
        };
        // The new key gets the symbols before the old one loses them, so the map has a Q key
        // throughout. The sync then sends both requests.
        setRow(newKey, qRow);
        setRow(oldKey, emptyRow);
        s.keyboard.sync();
        // The key map belongs to the server, not to this client, so it must be put back even when
        // a check below fails.
        const auto restore = qScopeGuard([&] {
            setRow(oldKey, qRow);
            setRow(newKey, emptyRow);
            s.keyboard.sync();
        });

        // The service learns of the change on its own; presses before that go elsewhere.
        const QList<xcb_keysym_t> modifiers{XK_Control_L, XK_Alt_L};
        // Taps again on each round, since a press made before the grab has moved is lost.
        QVERIFY(X11Fixture::waitFor([&] {
            s.keyboard.tap(modifiers, newKey);
            s.scheduler.runPending();
            return s.fired.contains("action");
        }));
        // The loop's last tap may still be unread; a round through the marker reads it.
        QVERIFY(s.press(KeyChord{keyM, KeyChord::command}));
        // Discards the loop's counts, which may be more than one, so that only the old key's press
        // is judged.
        s.fired.clear();
        // Presses the saved physical key by its keycode, because the map no longer leads from Q to
        // it.
        s.keyboard.tap(modifiers, oldKey);
        s.tap(marker);
        QVERIFY(X11Fixture::waitFor([&] {
            s.scheduler.runPending();
            return s.fired.contains("marker");
        }));
        QCOMPARE(s.fired.value("action"), 0);
    }

    void autoRepeatDoesNotFireAgain()
    {
        Session s;
        s.service.registerHotKey("action", controlOptionA, s.handler("action"));

        // The counter is global and the message is a debug one, so the count is reset and the
        // category switched on before the key goes down.
        ignoredRepeats = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("tavikly.platform.hotkeys.debug=true"));
        previousHandler = qInstallMessageHandler(countRepeats);
        const xcb_keycode_t control = s.keyboard.keycode(XK_Control_L);
        const xcb_keycode_t alt = s.keyboard.keycode(XK_Alt_L);
        const xcb_keycode_t key = s.keycodeOf(keyA);
        // If the wait times out, the keys are still down; without this they would stay held on the
        // server for the next test.
        const auto restore = qScopeGuard([&] {
            s.keyboard.release(key);
            s.keyboard.release(alt);
            s.keyboard.release(control);
            s.keyboard.sync();
            qInstallMessageHandler(previousHandler);
            QLoggingCategory::setFilterRules(QString());
        });

        // Held down until the server has repeated it a few times.
        s.keyboard.press(control);
        // The modifiers go down before the key, since the grab matches the modifiers held at the
        // moment of the key press.
        s.keyboard.press(alt);
        s.keyboard.press(key);
        s.keyboard.sync();
        // Three ignored repeats prove that repeats really arrived and were read. Without this
        // wait, a single call at the end would prove nothing.
        QVERIFY(X11Fixture::waitFor([&] { return ignoredRepeats >= 3; }));
        // The modifiers must be up before the marker is tapped, as it brings its own.
        s.keyboard.release(key);
        s.keyboard.release(alt);
        s.keyboard.release(control);
        s.keyboard.sync();

        s.tap(marker);
        QVERIFY(X11Fixture::waitFor([&] {
            s.scheduler.runPending();
            return s.fired.contains("marker");
        }));
        QCOMPARE(s.fired.value("action"), 1);
    }
};

QTEST_GUILESS_MAIN(HotKeyServiceX11Test)
#include "HotKeyServiceX11Test.moc"
