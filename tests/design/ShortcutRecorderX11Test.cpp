// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignContext.h"
#include "QmlTesting.h"
#include "ShortcutRecorder.h"
#include "ShortcutRecorderKeys.h"
#include "XTestKeyboard.h"

#include "hotkeys/X11KeySymbols.h"
#include "xcb/XcbDisplay.h"

#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

// The recorder in a real window under openbox, with keys typed through XTest: what Qt's xcb
// plugin hands over records the same chords as the synthetic events of ShortcutRecorderTest.
class ShortcutRecorderX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("Needs the test session's X server and window manager (scripts/test-session)");
    }

    void typedChordsAreRecorded_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("beeps");

        QTest::newRow("Ctrl+Alt+Left") << QStringList{"ctrl+alt+Left"} << "Ctrl+Alt+Left" << QStringList{"123/c0000"} << 0;
        QTest::newRow("Shift+1 is the 1 key") << QStringList{"shift+1"} << "Shift+1" << QStringList{"18/20000"} << 0;
        QTest::newRow("Caps Lock + Super + K") << QStringList{"caps+super+k"} << "Super+K" << QStringList{"40/110000"} << 0;
        QTest::newRow("K alone, then Super+K") << QStringList{"k", "super+k"} << "Super+K" << QStringList{"40/100000"} << 1;
        QTest::newRow("Ctrl+Alt+Backspace clears") << QStringList{"ctrl+alt+BackSpace"} << "Record" << QStringList{"null"} << 0;
    }

    void typedChordsAreRecorded()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, title);
        QFETCH(QStringList, changes);
        QFETCH(int, beeps);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

        QmlHarness harness;
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        int beeped = 0;
        const ShortcutRecorder::Beep previousBeep = ShortcutRecorder::setBeep([&beeped] { ++beeped; });
        const auto restoreBeep = qScopeGuard([&] { ShortcutRecorder::setBeep(previousBeep); });
        X11KeySymbols keySymbols{XcbDisplay()};
        DesignContext::installKeySymbols(harness.engine(), &keySymbols);
        QVERIFY(harness.load(QStringLiteral("Rectangle { color: TToken.surface; ShortcutRecorder { anchors.centerIn: parent } }"),
                             QSize(240, 80)));
        auto *recorder = qobject_cast<ShortcutRecorder *>(harness.find(QStringLiteral("shortcut-recorder")));
        QVERIFY(recorder);
        QStringList recorded;
        connect(recorder, &ShortcutRecorder::change, recorder, [&recorded](const QVariant &chord) {
            recorded << (chord.isNull() ? QStringLiteral("null")
                                        : QStringLiteral("%1/%2").arg(chord.value<KeyChord>().keyCode).arg(chord.value<KeyChord>().modifiersRawValue, 0, 16));
        });
        harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));

        // The click starts recording; the keys after it come through the server.
        const QPointF centre = recorder->mapToScene(QPointF(recorder->width() / 2, recorder->height() / 2));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(recorder->isRecording());
        QTRY_VERIFY(recorder->hasActiveFocus());

        bool capsLockOn = false;
        const auto capsLockOff = qScopeGuard([&] {
            if (capsLockOn)
                keyboard.tap({}, keyboard.keycode(XK_Caps_Lock));
        });
        for (const QString &text : std::as_const(keys)) {
            const std::optional<RecorderKey> key = RecorderKey::parse(text);
            QVERIFY2(key, qPrintable(text));
            if (key->capsLock != capsLockOn) {
                keyboard.tap({}, keyboard.keycode(XK_Caps_Lock));
                capsLockOn = key->capsLock;
            }
            const int seen = beeped + int(recorded.size());
            keyboard.tap(key->modifierKeysyms, keyboard.keycode(key->keysym));
            // Each key here is answered, by a beep or a change.
            QTRY_COMPARE(beeped + int(recorded.size()), seen + 1);
        }

        QCOMPARE(recorder->title(), title);
        QCOMPARE(recorded, changes);
        QCOMPARE(beeped, beeps);
        QVERIFY(!recorder->isRecording());
    }

    // While recording the window holds the keyboard, so chords others grab reach the recorder;
    // once it stops, the keyboard is free again.
    void recordingHoldsTheKeyboard()
    {
        QmlHarness harness;
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        X11KeySymbols keySymbols{XcbDisplay()};
        DesignContext::installKeySymbols(harness.engine(), &keySymbols);
        QVERIFY(harness.load(QStringLiteral("Rectangle { color: TToken.surface; ShortcutRecorder { anchors.centerIn: parent } }"), QSize(240, 80)));
        auto *recorder = qobject_cast<ShortcutRecorder *>(harness.find(QStringLiteral("shortcut-recorder")));
        QVERIFY(recorder);
        harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));

        // Another client asks for the keyboard, and gives it back when it got it.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        const auto closeOther = qScopeGuard([other] { xcb_disconnect(other); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const auto grabStatus = [&] {
            const auto cookie = xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(xcb_grab_keyboard_reply(other, cookie, nullptr), &std::free);
            xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
            // A round trip: the server has let go before the recorder's own grab can arrive.
            std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
            return reply ? int(reply->status) : -1;
        };
        QCOMPARE(grabStatus(), int(XCB_GRAB_STATUS_SUCCESS));

        const QPointF centre = recorder->mapToScene(QPointF(recorder->width() / 2, recorder->height() / 2));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(recorder->isRecording());
        QTRY_COMPARE(grabStatus(), int(XCB_GRAB_STATUS_ALREADY_GRABBED));

        keyboard.tap({}, keyboard.keycode(XK_Escape));
        QTRY_VERIFY(!recorder->isRecording());
        QTRY_COMPARE(grabStatus(), int(XCB_GRAB_STATUS_SUCCESS));
    }
};

QTEST_MAIN(ShortcutRecorderX11Test)
#include "ShortcutRecorderX11Test.moc"
