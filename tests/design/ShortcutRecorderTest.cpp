// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceRows.h"
#include "DesignContext.h"
#include "QmlTesting.h"
#include "ShortcutRecorder.h"
#include "ShortcutRecorderKeys.h"
#include "XTestKeyboard.h"

#include "hotkeys/X11KeySymbols.h"
#include "xcb/XcbDisplay.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The recorder with synthetic key events carrying the keyboard's real keycodes (read from the
// test session's X server) and X modifier states.
class ShortcutRecorderTest : public QObject
{
    Q_OBJECT

private:
    struct Recorder {
        QmlHarness harness;
        XTestKeyboard keyboard;
        //! The keys named as the application names them, by the session's X server.
        X11KeySymbols keySymbols{XcbDisplay()};
        ShortcutRecorder *recorder = nullptr;
        QQuickItem *behind = nullptr;
        int beeps = 0;
        ShortcutRecorder::Beep previousBeep = ShortcutRecorder::setBeep([this] { ++beeps; });
        QStringList changes;

        ~Recorder()
        {
            ShortcutRecorder::setBeep(previousBeep);
        }

        bool load()
        {
            DesignContext::installKeySymbols(harness.engine(), &keySymbols);
            harness.load(QStringLiteral(R"(
Rectangle {
    property int keysBehind: 0
    color: TToken.surface
    focus: true
    Keys.onPressed: (event) => keysBehind++
    ShortcutRecorder { anchors.centerIn: parent }
})"),
                         QSize(200, 60));
            if (!harness.root())
                return false;
            behind = harness.root();
            recorder = qobject_cast<ShortcutRecorder *>(harness.find(QStringLiteral("shortcut-recorder")));
            if (!recorder)
                return false;
            QObject::connect(recorder, &ShortcutRecorder::change, recorder, [this](const QVariant &chord) {
                changes << (chord.isNull() ? QStringLiteral("null")
                                           : QStringLiteral("%1/%2").arg(chord.value<KeyChord>().keyCode).arg(chord.value<KeyChord>().modifiersRawValue, 0, 16));
            });
            return true;
        }

        void click() const
        {
            const QPointF centre = recorder->mapToScene(QPointF(recorder->width() / 2, recorder->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }

        void press(const QString &text) { QVERIFY2(sendRecorderKey(harness.window(), keyboard, text), qPrintable(text)); }
    };

    static std::optional<KeyChord> chord(quint32 keyCode, quint64 flags) { return KeyChord{keyCode, flags}; }

private Q_SLOTS:
    void initTestCase()
    {
        if (!XTestKeyboard().isConnected())
            QSKIP("The keyboard's keycodes come from an X server (scripts/test-session)");
    }

    void recordsOneChord_data()
    {
        QTest::addColumn<std::optional<KeyChord>>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<KeyChord>>("after");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("toolTip");
        const std::optional<KeyChord> none;
        const std::optional<KeyChord> leftHalf = chord(123, 0xC0000);
        const QString tip = ShortcutRecorder::cancelToolTip;

        QTest::newRow("click") << none << QStringList{} << "Type shortcut…" << none << QStringList{} << 0 << true << "";
        QTest::newRow("K alone") << none << QStringList{"k"} << "Add a modifier" << none << QStringList{} << 1 << true << "";
        QTest::newRow("K alone, then Super+K") << none << QStringList{"k", "super+k"} << "Super+K" << chord(40, 0x100000)
                                               << QStringList{"40/100000"} << 1 << false << "";
        QTest::newRow("Ctrl+Alt+Left") << none << QStringList{"ctrl+alt+Left"} << "Ctrl+Alt+Left" << leftHalf << QStringList{"123/c0000"}
                                       << 0 << false << "";
        QTest::newRow("Shift+1 is the 1 key") << none << QStringList{"shift+1"} << "Shift+1" << chord(18, 0x20000)
                                              << QStringList{"18/20000"} << 0 << false << "";
        QTest::newRow("Caps Lock + Super + K keeps the lock bit") << none << QStringList{"caps+super+k"} << "Super+K"
                                                                  << chord(40, 0x110000) << QStringList{"40/110000"} << 0 << false << "";
        QTest::newRow("Ctrl+Alt+Backspace clears") << leftHalf << QStringList{"ctrl+alt+BackSpace"} << "Record" << none
                                                   << QStringList{"null"} << 0 << false << "";
        QTest::newRow("Delete clears") << leftHalf << QStringList{"Delete"} << "Record" << none << QStringList{"null"} << 0
                                       << false << "";
        QTest::newRow("Escape after a rejected key") << leftHalf << QStringList{"k", "Escape"} << "Ctrl+Alt+Left" << leftHalf
                                                     << QStringList{} << 1 << false << tip;
        QTest::newRow("Escape without a chord") << none << QStringList{"ctrl+Escape"} << "Record" << none << QStringList{} << 0
                                                << false << tip;
        QTest::newRow("a modifier key alone") << none << QStringList{"Control_L"} << "Type shortcut…" << none << QStringList{}
                                              << 0 << true << "";
        // The hot keys could not grab it: refused, and recording goes on.
        QTest::newRow("a key the table does not know") << none << QStringList{"ctrl+Print"} << "Type shortcut…" << none
                                                       << QStringList{} << 1 << true << "";
    }

    void recordsOneChord()
    {
        QFETCH(std::optional<KeyChord>, before);
        QFETCH(QStringList, keys);
        QFETCH(QString, title);
        QFETCH(std::optional<KeyChord>, after);
        QFETCH(QStringList, changes);
        QFETCH(int, beeps);
        QFETCH(bool, recording);
        QFETCH(QString, toolTip);
        Recorder recorder;
        QVERIFY(recorder.load());
        recorder.recorder->setCurrentChord(before);

        recorder.click();
        QVERIFY(recorder.recorder->isRecording());
        QVERIFY(recorder.recorder->hasActiveFocus());
        for (const QString &key : std::as_const(keys))
            recorder.press(key);

        QCOMPARE(recorder.recorder->title(), title);
        QCOMPARE(recorder.recorder->currentChord(), after);
        QCOMPARE(recorder.changes, changes);
        QCOMPARE(recorder.beeps, beeps);
        QCOMPARE(recorder.recorder->isRecording(), recording);
        QCOMPARE(recorder.recorder->toolTip(), toolTip);
        QCOMPARE(recorder.behind->property("keysBehind").toInt(), 0);
        QCOMPARE(accessibleName(findItem(recorder.recorder, QStringLiteral("shortcutRecorderFace"))), title);
    }

    void keysWhileIdleGoBehind()
    {
        Recorder recorder;
        QVERIFY(recorder.load());
        recorder.click();
        recorder.press(QStringLiteral("super+k"));
        QVERIFY(recorder.recorder->hasActiveFocus());

        recorder.press(QStringLiteral("ctrl+alt+Left"));
        recorder.press(QStringLiteral("Delete"));
        QCOMPARE(recorder.recorder->title(), QStringLiteral("Super+K"));
        QCOMPARE(recorder.recorder->currentChord(), chord(40, 0x100000));
        QCOMPARE(recorder.changes, QStringList{"40/100000"});
        QCOMPARE(recorder.beeps, 0);
        QCOMPARE(recorder.behind->property("keysBehind").toInt(), 2);

        // Space presses the focused button, as a click does.
        recorder.press(QStringLiteral("space"));
        QVERIFY(recorder.recorder->isRecording());
        QCOMPARE(recorder.recorder->title(), QStringLiteral("Type shortcut…"));
        QCOMPARE(recorder.behind->property("keysBehind").toInt(), 2);
    }

    void idleAndRecording_data() { addAppearanceRows(); }

    void idleAndRecording()
    {
        QFETCH(AppearancePreference, preference);
        Recorder recorder;
        recorder.harness.setPreference(preference);
        QVERIFY(recorder.load());
        QCOMPARE(recorder.recorder->size(), QSizeF(118, 28));
        recorder.recorder->setCurrentChord(chord(123, 0xC0000));
        recorder.recorder->setTitle(recorder.recorder->currentChord()->displayText());
        recorder.harness.grabAndSave(QStringLiteral("ShortcutRecorderIdle"));
        recorder.click();
        recorder.harness.grabAndSave(QStringLiteral("ShortcutRecorderRecording"));
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
