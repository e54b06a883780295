// SPDX-License-Identifier: GPL-3.0-or-later
#include "XTestKeyboard.h"

#include "hotkeys/X11KeySymbols.h"
#include "windowserver/ModifierState.h"
#include "windowserver/XTestKeystrokePoster.h"
#include "xcb/XcbDisplay.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// XCB hands replies over as malloc'd memory the caller must release. The deleter is a function
// pointer, so each construction has to pass &std::free. A null reply is fine, because unique_ptr
// never calls its deleter on null.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Asks for the input focus only to force a round trip. The server handles one connection's
// requests in order, so once the reply is here, everything sent earlier on this connection has
// taken effect.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

//! The keysyms of every keycode, as the server maps them now.
struct KeyboardMap {
    xcb_keycode_t first = 0;
    // Width of one row in keysyms. It stays 0 when the mapping could not be read.
    int perKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;

    static KeyboardMap read(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        KeyboardMap map;
        map.first = setup->min_keycode;
        // Both ends of the keycode range are included, hence the + 1: a range of 8 to 255 asks for
        // 248 keycodes.
        Reply<xcb_get_keyboard_mapping_reply_t> reply(
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, map.first, setup->max_keycode - map.first + 1), nullptr), &std::free);
        if (!reply)
            return map;
        map.perKeycode = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        // Copied out, because the reply that owns these keysyms is freed on return.
        map.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
        return map;
    }
    // Rows lie one after another: with first 8 and 7 keysyms per keycode, code 10 starts at index
    // 14. There is no range check, so the map must have been read and the code must lie within it.
    // The pointer is valid only as long as this map is.
    [[nodiscard]] const xcb_keysym_t *of(xcb_keycode_t code) const { return &keysyms[size_t(code - first) * perKeycode]; }
    //! A keycode without any keysym, or 0.
    [[nodiscard]] xcb_keycode_t unused() const
    {
        // Testing perKeycode first keeps an unread map from dividing by zero; the loop is then
        // skipped and the result is 0.
        for (size_t i = 0; perKeycode && i < keysyms.size() / perKeycode; ++i) {
            const auto code = xcb_keycode_t(first + i);
            if (std::all_of(of(code), of(code) + perKeycode, [](xcb_keysym_t s) { return s == XCB_NO_SYMBOL; }))
                return code;
        }
        return 0;
    }
    // Replaces the whole row of one keycode. This object supplies only the row width, and its own
    // copy is left as it was, so a map read before a test can still restore the old rows. The
    // request may sit in the output buffer until the caller syncs.
    void write(xcb_connection_t *c, xcb_keycode_t code, std::vector<xcb_keysym_t> syms) const
    {
        // Fills the missing levels with no symbol, so an empty list clears the key.
        syms.resize(perKeycode, XCB_NO_SYMBOL);
        xcb_change_keyboard_mapping(c, 1, code, perKeycode, syms.data());
    }
};

//! The keycodes pressed while a keyboard grab of this client's holds every key event.
class KeyPresses
{
public:
    KeyPresses()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        Reply<xcb_grab_keyboard_reply_t> grab(
            xcb_grab_keyboard_reply(m_connection, xcb_grab_keyboard(m_connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        // No reply and a refusal, such as another client holding the grab, both count as not
        // grabbed.
        m_grabbed = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    }
    ~KeyPresses()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        // Makes sure the server has handled the ungrab before the connection goes away.
        sync(m_connection);
        xcb_disconnect(m_connection);
    }
    [[nodiscard]] bool isGrabbed() const { return m_grabbed; }

    //! The next \a count presses, waited for with a deadline.
    std::vector<xcb_keycode_t> take(size_t count)
    {
        // Events other than presses are dropped on the way, and presses beyond the count stay
        // queued for the next call. After ten seconds the list comes back short, so the caller's
        // comparison fails instead of hanging.
        std::vector<xcb_keycode_t> pressed;
        QElapsedTimer waited;
        waited.start();
        while (pressed.size() < count && waited.elapsed() < 10000) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                QThread::msleep(5);
                continue;
            }
            // The top bit only marks events made with SendEvent, so it is masked off before the
            // type is compared.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                pressed.push_back(reinterpret_cast<xcb_key_press_event_t *>(event)->detail);
            std::free(event);
        }
        return pressed;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    bool m_grabbed = false;
};
} // namespace

// The window-server layer keeps the keyboard and modifier maps between look-ups; a mapping
// changed by another client is taken in before the next one.
class KeyboardMappingX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test in the class, including the ones that never touch the map.
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("changes the keyboard map, so it runs only inside scripts/test-session");
    }

    void terminalsAreToldByTheirClass_data()
    {
        QTest::addColumn<QByteArray>("windowClass");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("xterm") << QByteArray("XTerm") << true;
        QTest::newRow("rxvt-unicode") << QByteArray("URxvt") << true;
        QTest::newRow("GNOME") << QByteArray("Gnome-terminal") << true;
        QTest::newRow("st") << QByteArray("st-256color") << true;
        QTest::newRow("kitty") << QByteArray("kitty") << true;
        QTest::newRow("editor") << QByteArray("FeatherPad") << false;
        QTest::newRow("browser") << QByteArray("firefox") << false;
        QTest::newRow("no class") << QByteArray() << false;
    }

    void terminalsAreToldByTheirClass()
    {
        QFETCH(QByteArray, windowClass);
        QFETCH(bool, terminal);
        QCOMPARE(XTestKeystrokePoster::isTerminal(windowClass), terminal);
    }

    void pasteFindsVWhereTheMapMovedIt()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        xcb_connection_t *c = keyboard.connection();
        const KeyboardMap before = KeyboardMap::read(c);
        const xcb_keycode_t control = keyboard.keycode(XK_Control_L);
        const xcb_keycode_t v = keyboard.keycode(XK_v);
        const xcb_keycode_t spare = before.unused();
        QVERIFY(control && v && spare);

        // The braces matter: with parentheses around XcbDisplay() this line would declare a
        // function.
        XTestKeystrokePoster poster{XcbDisplay()};
        QVERIFY(poster.isAvailable());
        KeyPresses presses;
        QVERIFY(presses.isGrabbed());
        // A paste before the change shows the starting position, so the second one has to notice
        // that the key moved.
        poster.postPaste();
        QCOMPARE(presses.take(2), (std::vector<xcb_keycode_t>{control, v}));

        // Another layout: "v" is on a key that had nothing, its old key gives nothing.
        const auto restore = qScopeGuard([&] {
            // The guard also runs when a failed check returns early. It is declared after the
            // keyboard, so it is destroyed first and the connection is still open.
            before.write(c, v, std::vector<xcb_keysym_t>(before.of(v), before.of(v) + before.perKeycode));
            before.write(c, spare, {});
            sync(c);
        });
        before.write(c, spare, {XK_v, XK_V});
        before.write(c, v, {});
        // The poster does not send through this connection, so the new map must be in force before
        // it is asked to paste.
        sync(c);
        poster.postPaste();
        QCOMPARE(presses.take(2), (std::vector<xcb_keycode_t>{control, spare}));
    }

    // The backends that only make requests share the display's request connection, so a mapping
    // notice reaches it once and whichever reads first takes it off the queue: each still takes
    // the change in.
    void aMappingChangeReachesEveryHolderOfTheSharedConnection()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        xcb_connection_t *c = keyboard.connection();
        const KeyboardMap before = KeyboardMap::read(c);
        const xcb_keycode_t control = keyboard.keycode(XK_Control_L);
        const xcb_keycode_t v = keyboard.keycode(XK_v);
        const xcb_keycode_t spare = before.unused();
        QVERIFY(control && v && spare);

        // One display is handed to both holders, which is what makes them compete for the same
        // notice.
        const XcbDisplay display;
        X11KeySymbols symbols(display);
        XTestKeystrokePoster poster(display);
        QVERIFY(symbols.isConnected());
        QVERIFY(poster.isAvailable());
        KeyPresses presses;
        QVERIFY(presses.isGrabbed());

        const auto restoreV = [&] {
            before.write(c, v, std::vector<xcb_keysym_t>(before.of(v), before.of(v) + before.perKeycode));
            before.write(c, spare, {});
            sync(c);
        };
        // The same lambda is called in mid-test and again at the end; writing the old rows twice
        // changes nothing.
        const auto restore = qScopeGuard(restoreV);
        before.write(c, spare, {XK_v, XK_V});
        before.write(c, v, {});
        sync(c);
        // The symbols read the notice first; the paste still finds "v" where it moved.
        QTRY_COMPARE(symbols.firstLevelKeysym(spare), std::optional<quint32>(XK_v));
        poster.postPaste();
        QCOMPARE(presses.take(2), (std::vector<xcb_keycode_t>{control, spare}));

        // Back again, the paste reading first this time.
        restoreV();
        poster.postPaste();
        QCOMPARE(presses.take(2), (std::vector<xcb_keycode_t>{control, v}));
        // The paste has already read the notices, yet the symbols must see the spare key empty
        // again.
        QCOMPARE(symbols.firstLevelKeysym(spare), std::optional<quint32>());
        QCOMPARE(symbols.firstLevelKeysym(v), std::optional<quint32>(XK_v));
    }

    void altIsFoundOnTheModifierItMovedTo()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        xcb_connection_t *c = keyboard.connection();
        const xcb_keycode_t altKey = keyboard.keycode(XK_Alt_L);
        QVERIFY(altKey);
        Reply<xcb_get_modifier_mapping_reply_t> original(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
        QVERIFY(original);
        const int perModifier = original->keycodes_per_modifier;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(original.get());
        const std::vector<xcb_keycode_t> before(codes, codes + 8 * perModifier);
        // The protocol orders the rows Shift, Lock, Control, Mod1 to Mod5, so Mod1 is row 3 and
        // Mod3 is row 5.
        constexpr int mod1 = 3;
        constexpr int mod3 = 5;
        QVERIFY(std::find(before.begin() + mod1 * perModifier, before.begin() + (mod1 + 1) * perModifier, altKey)
                != before.begin() + (mod1 + 1) * perModifier);

        X11ModifierState state{XcbDisplay()};
        keyboard.press(altKey);
        keyboard.sync();
        QVERIFY(state.isAnyHeld(ModifierState::alt));
        // Besides checking the release, this leaves the key up for the remapping: the server
        // answers busy when an affected key is down.
        keyboard.release(altKey);
        keyboard.sync();
        QVERIFY(!state.isAnyHeld(ModifierState::alt));

        // Alt's key leaves Mod1 for Mod3 (one more slot per modifier, so Mod3 keeps its keys).
        const int widened = perModifier + 1;
        // Zero marks an empty slot. With 4 keycodes per modifier widened to 5, Mod3's added slot
        // is 5 * 5 + 4 = 29, which no copied key can occupy.
        std::vector<xcb_keycode_t> moved(8 * widened, 0);
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = before[modifier * perModifier + i];
                if (!(modifier == mod1 && code == altKey))
                    moved[modifier * widened + i] = code;
            }
        }
        moved[mod3 * widened + perModifier] = altKey;
        const auto restore = qScopeGuard([&] {
            // The key has to be up before the old modifier map is set, or the server would refuse
            // it as busy.
            keyboard.release(altKey);
            keyboard.sync();
            std::free(xcb_set_modifier_mapping_reply(c, xcb_set_modifier_mapping(c, perModifier, before.data()), nullptr));
        });
        Reply<xcb_set_modifier_mapping_reply_t> set(xcb_set_modifier_mapping_reply(c, xcb_set_modifier_mapping(c, widened, moved.data()), nullptr),
                                                    &std::free);
        QVERIFY(set && set->status == XCB_MAPPING_STATUS_SUCCESS);

        keyboard.press(altKey);
        keyboard.sync();
        // Confirms that the server itself reports Mod3 for the key, so a failure on the next line
        // points at the look-up and not at the setup.
        QVERIFY(keyboard.modifierState() & (1u << mod3));
        QVERIFY(state.isAnyHeld(ModifierState::alt));
        QVERIFY(!state.isAnyHeld(ModifierState::control | ModifierState::super));
    }
};

QTEST_GUILESS_MAIN(KeyboardMappingX11Test)
#include "KeyboardMappingX11Test.moc"
