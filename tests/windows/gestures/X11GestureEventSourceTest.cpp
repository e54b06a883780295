// SPDX-License-Identifier: GPL-3.0-or-later
#include "events/X11GestureEventSource.h"
#include "xcb/XcbDisplay.h"

#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

using Phase = GestureEvent::Phase;

namespace {

// Tests the X11 gesture source from two sides: its dealings with the X server (the swipe selection
// on the root window and the modifier state) and its translation of Qt's native gestures into
// GestureEvent. Gestures for the second part are built here and sent directly to a window, while a
// local monitor records what the source makes of them. For the modifier state a key is pressed
// through XTest on a separate connection, so the source sees it as it would see a real key. Tokens
// link the calls: zero means refused, and any other value is passed back to removeMonitor.
void sendGesture(QObject *receiver, Qt::NativeGestureType type, QPointF delta = {},
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The three empty points are the local, scene and global positions and the 0 is the gesture's
    // value; the source's result is checked only for phase, delta and modifiers, so they stay
    // neutral.
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 3, QPointF(), QPointF(), QPointF(), 0,
                              delta);
    event.setModifiers(modifiers);
    // sendEvent delivers before it returns, so the event can live on the stack and the monitor's
    // record is complete right after the call.
    QCoreApplication::sendEvent(receiver, &event);
}

// Counts the native gestures that reach it, to show the monitor lets them through.
class GestureWindow : public QWindow
{
public:
    int gestures = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::NativeGesture)
            ++gestures;
        return QWindow::event(event);
    }
};

// Holds a key down through XTest on a connection of the test's own, releasing it at the end.
class HeldKey
{
public:
    // Connects to the display named in the environment. Each early return leaves m_code at 0,
    // which isHeld() reports and the destructor takes as nothing to release.
    explicit HeldKey(xcb_keysym_t keysym)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(m_connection),
                                                                                    &xcb_key_symbols_free);
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym),
                                                                   &std::free);
        // The list of key codes ends with XCB_NO_SYMBOL, so finding it in first place means that
        // no key produces this symbol. Otherwise the first code is used.
        if (!codes || *codes == XCB_NO_SYMBOL)
            return;
        // Has to be set before send(), which reads the key code from this member.
        m_code = *codes;
        send(XCB_KEY_PRESS);
    }
    ~HeldKey()
    {
        // The release goes out before the connection closes. The disconnect itself runs in every
        // case, because xcb_connect returns an object to be freed even when it failed.
        if (m_code)
            send(XCB_KEY_RELEASE);
        xcb_disconnect(m_connection);
    }
    [[nodiscard]] bool isHeld() const { return m_code != 0; }

private:
    void send(std::uint8_t type)
    {
        xcb_test_fake_input(m_connection, type, m_code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        // Waiting for this reply flushes the fake input and proves that the server has worked
        // through it. Without it, a query on the source's own connection could arrive before the
        // key changes. The reply is allocated with malloc, hence the free.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_keycode_t m_code = 0;
};

} // namespace

// The X11 gesture source against the session's X server, and its reading of Qt's native gestures.
class X11GestureEventSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modifierBits_data()
    {
        QTest::addColumn<quint32>("x11Mask");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("none") << quint32(0) << quint64(0);
        QTest::newRow("shift") << quint32(XCB_MOD_MASK_SHIFT) << quint64(0x20000);
        QTest::newRow("caps lock") << quint32(XCB_MOD_MASK_LOCK) << quint64(0x10000);
        QTest::newRow("control") << quint32(XCB_MOD_MASK_CONTROL) << quint64(0x40000);
        QTest::newRow("alt is option") << quint32(XCB_MOD_MASK_1) << quint64(0x80000);
        QTest::newRow("super is command") << quint32(XCB_MOD_MASK_4) << quint64(0x100000);
        QTest::newRow("num lock and altgr count as nothing") << quint32(XCB_MOD_MASK_2 | XCB_MOD_MASK_5) << quint64(0);
        // The four bits add up: 0x20000 + 0x40000 + 0x80000 + 0x100000 = 0x1E0000.
        QTest::newRow("all four") << quint32(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4)
                                  << quint64(0x1E0000);
    }

    void modifierBits()
    {
        QFETCH(quint32, x11Mask);
        QFETCH(quint64, expected);
        // A static function of the mask alone, so this table needs no X server.
        QCOMPARE(X11GestureEventSource::modifierFlagsFromX11(x11Mask), expected);
    }

    void rootSelectionComesAndGoesWithGlobalMonitors()
    {
        requireSession();
        X11GestureEventSource source{XcbDisplay()};
        int calls = 0;
        const auto handler = [&calls](const GestureEvent &) { ++calls; };
        if (!source.unavailableReason().isEmpty()) {
            // A server without gestures refuses the monitor and says why.
            QVERIFY2(source.unavailableReason().contains(QLatin1String("XInput")), qPrintable(source.unavailableReason()));
            QCOMPARE(source.addGlobalMonitor(handler), GestureEventSource::MonitorToken(0));
            QVERIFY(!source.holdsRootSelection());
            QSKIP(qPrintable(source.unavailableReason()));
        }
        QVERIFY(!source.holdsRootSelection());
        const auto first = source.addGlobalMonitor(handler);
        QVERIFY(first != 0);
        QVERIFY(source.holdsRootSelection());
        const auto second = source.addGlobalMonitor(handler);
        QVERIFY(second != 0 && second != first);
        source.removeMonitor(first);
        // Both monitors share one selection, so it has to last until the second one is removed.
        QVERIFY2(source.holdsRootSelection(), "one global monitor is still installed");
        source.removeMonitor(second);
        QVERIFY(!source.holdsRootSelection());
        // Removing the same token twice has to be harmless; the next installation shows that the
        // source still works afterwards.
        source.removeMonitor(second);

        // Installing again after a full removal selects again, and a local monitor is no selection.
        const auto again = source.addGlobalMonitor(handler);
        QVERIFY(again != 0);
        QVERIFY(source.holdsRootSelection());
        const auto local = source.addLocalMonitor(handler);
        // The local monitor is still installed here, yet the selection must go with the last
        // global one.
        source.removeMonitor(again);
        QVERIFY(!source.holdsRootSelection());
        source.removeMonitor(local);
        // Installing and removing monitors must not call a handler by itself.
        QCOMPARE(calls, 0);
    }

    void rootHoldsOneClientsSwipeSelection()
    {
        requireSession();
        const XcbDisplay display;
        // Two sources built from the same display still compete for the root window as separate
        // owners.
        X11GestureEventSource first(display);
        X11GestureEventSource second(display);
        if (!first.unavailableReason().isEmpty())
            QSKIP(qPrintable(first.unavailableReason()));
        const auto handler = [](const GestureEvent &) {};
        const auto held = first.addGlobalMonitor(handler);
        QVERIFY(held != 0);
        // The server lets one client select swipe gestures on a window; the next is refused, said so.
        QTest::ignoreMessage(QtWarningMsg, "Another client already watches trackpad swipes on the root window");
        QCOMPARE(second.addGlobalMonitor(handler), GestureEventSource::MonitorToken(0));
        QVERIFY(!second.holdsRootSelection());
        QVERIFY(first.holdsRootSelection());
        first.removeMonitor(held);
        // The earlier refusal is not final: once the first source lets go, the same source can try
        // again and succeed.
        const auto taken = second.addGlobalMonitor(handler);
        QVERIFY(taken != 0);
        QVERIFY(second.holdsRootSelection());
        second.removeMonitor(taken);
    }

    void modifierStateOfTheSession()
    {
        requireSession();
        X11GestureEventSource source{XcbDisplay()};
        QCOMPARE(source.modifierFlags() & 0x40000, quint64(0));
        {
            // Held only for this block: the destructor releases the key before the check that
            // follows the closing brace.
            HeldKey control(XK_Control_L);
            QVERIFY(control.isHeld());
            // The mask covers Shift, Control, Alt and Super but leaves out Caps Lock at 0x10000,
            // so its state in the session does not matter.
            QCOMPARE(source.modifierFlags() & 0x1E0000, quint64(0x40000));
        }
        QCOMPARE(source.modifierFlags() & 0x40000, quint64(0));
    }

    void localMonitorReadsNativeGestures()
    {
        X11GestureEventSource source{XcbDisplay()};
        QList<GestureEvent> seen;
        const auto token = source.addLocalMonitor([&seen](const GestureEvent &event) { seen.append(event); });
        QVERIFY(token != 0);

        GestureWindow window;
        // Receives the same pan as the window. If its delivery counted, the monitor would record
        // four events and not three.
        QObject notAWindow;
        const QPointF panDelta(12, 5);
        const auto panModifiers = Qt::ControlModifier | Qt::ShiftModifier;
        sendGesture(&window, Qt::BeginNativeGesture, {}, Qt::ControlModifier);
        // Items and widgets get the window's event again; only the window's delivery counts.
        sendGesture(&notAWindow, Qt::PanNativeGesture, panDelta, panModifiers);
        sendGesture(&window, Qt::PanNativeGesture, panDelta, panModifiers);
        sendGesture(&window, Qt::ZoomNativeGesture, QPointF(1, 1));
        sendGesture(&window, Qt::EndNativeGesture, {}, Qt::AltModifier | Qt::MetaModifier);
        // All four gestures sent to the window arrive, the zoom included, although the monitor
        // reports only three: it watches without consuming.
        QCOMPARE(window.gestures, 4);

        GestureEvent expectedBegin;
        expectedBegin.phase = Phase::began;
        expectedBegin.modifierFlags = 0x40000;
        GestureEvent expectedPan;
        expectedPan.phase = Phase::changed;
        expectedPan.deltaX = 12;
        expectedPan.deltaY = -5; // upward is positive
        // Control 0x40000 and Shift 0x20000 give 0x60000.
        expectedPan.modifierFlags = 0x60000;
        GestureEvent expectedEnd;
        expectedEnd.phase = Phase::ended;
        // Alt 0x80000 and Meta 0x100000 give 0x180000, so Qt's Meta has to map to the same bit as
        // the X11 Super mask.
        expectedEnd.modifierFlags = 0x180000;
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(0) == expectedBegin);
        QVERIFY(seen.at(1) == expectedPan);
        QVERIFY(seen.at(2) == expectedEnd);

        source.removeMonitor(token);
        // The count below has to stay at 3, as the removed monitor may no longer see the window's
        // events.
        sendGesture(&window, Qt::PanNativeGesture, panDelta, panModifiers);
        QCOMPARE(seen.size(), 3);
    }

private:
    static void requireSession()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("talks to the X server, so it runs only inside scripts/test-session");
    }
};

// Needs the full main with a QGuiApplication, because the test creates a QWindow and sends it gui
// events.
QTEST_MAIN(X11GestureEventSourceTest)
#include "X11GestureEventSourceTest.moc"
