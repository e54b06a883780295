// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "DesignContext.h"
#include "FakeHotKeyRegistering.h"
#include "HotKeyChanges.h"
#include "QmlTesting.h"
#include "ShortcutRecorder.h"
#include "ShortcutRecorderKeys.h"
#include "TToken.h"
#include "XTestKeyboard.h"

#include "defaults/MemoryDefaults.h"
#include "hotkeys/X11KeySymbols.h"
#include "xcb/XcbDisplay.h"

#include <QQuickWindow>
#include <QTest>

namespace
{
constexpr quint64 controlOption = KeyChord::control | KeyChord::option;
const KeyChord leftHalf{123, controlOption};
const KeyChord superK{40, KeyChord::command};
const KeyChord superOne{18, KeyChord::command};

// A field for Left Half over hot-key changes that register with a fake; Right Half holds Super+1.
struct Field {
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    FakeHotKeyRegistering registrar;
    HotKeyCoordinator::Groups groups = [] {
        return QList<HotKeyCoordinator::Group>{
            {true,
             {{"leftHalf", {}, ModuleHotKey::singleBinding("leftHalf", [] {}), "Left Half"},
              {"rightHalf", {}, ModuleHotKey::singleBinding("rightHalf", [] {}), "Right Half"}},
             "Window Manager"}};
    };
    HotKeyChanges changes{registrar, settings, groups};
    QmlHarness harness;
    XTestKeyboard keyboard;
    X11KeySymbols keySymbols{XcbDisplay()};
    ShortcutRecorder *recorder = nullptr;
    QQuickItem *text = nullptr;
    QQuickItem *reason = nullptr;

    bool load()
    {
        settings.setShortcuts({{"leftHalf", leftHalf}, {"rightHalf", superOne}});
        HotKeyCoordinator(registrar, settings, groups).apply();
        DesignContext::installKeySymbols(harness.engine(), &keySymbols);
        DesignContext::installHotKeyChanges(harness.engine(), &changes);
        harness.load(QStringLiteral("Rectangle { color: TToken.surface; ShortcutField { x: 8; y: 8; identifier: \"leftHalf\"; label: \"Left Half\" } }"),
                     QSize(320, 90));
        recorder = qobject_cast<ShortcutRecorder *>(harness.find(QStringLiteral("shortcut-recorder")));
        text = harness.find(QStringLiteral("shortcutFieldText"));
        reason = harness.find(QStringLiteral("shortcutFieldReason"));
        return recorder && text && reason;
    }

    void type(const QStringList &keys)
    {
        const QPointF centre = recorder->mapToScene(QPointF(recorder->width() / 2, recorder->height() / 2));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(recorder->isRecording());
        for (const QString &key : keys)
            QVERIFY2(sendRecorderKey(harness.window(), keyboard, key), qPrintable(key));
    }
};
} // namespace

// The shared shortcut field as a user meets it: the chord's text and the recorder, a click and
// the keys typed, the change made at once or refused with its reason.
class ShortcutFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!XTestKeyboard().isConnected())
            QSKIP("The keyboard's keycodes come from an X server (scripts/test-session)");
    }

    void typedChordIsChangedOrRefused_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QSet<KeyChord>>("taken");
        QTest::addColumn<QString>("shown"); // the field's text and the recorder's title
        QTest::addColumn<QString>("reason");
        QTest::addColumn<std::optional<KeyChord>>("stored");

        QTest::newRow("accepted") << QStringList{"super+k"} << QSet<KeyChord>{} << "Super+K" << QString() << std::optional(superK);
        QTest::newRow("taken by another app: old chord kept")
            << QStringList{"super+k"} << QSet<KeyChord>{superK} << "Ctrl+Alt+Left"
            << "Super+K is used by the window manager or another app." << std::optional(leftHalf);
        QTest::newRow("held by another action") << QStringList{"super+1"} << QSet<KeyChord>{} << "Ctrl+Alt+Left"
                                                << "Super+1 is used by Right Half." << std::optional(leftHalf);
        QTest::newRow("Delete clears") << QStringList{"Delete"} << QSet<KeyChord>{} << "None" << QString() << std::optional<KeyChord>();
        QTest::newRow("Escape cancels") << QStringList{"k", "Escape"} << QSet<KeyChord>{} << "Ctrl+Alt+Left" << QString()
                                        << std::optional(leftHalf);
    }

    void typedChordIsChangedOrRefused()
    {
        QFETCH(QStringList, keys);
        QFETCH(QSet<KeyChord>, taken);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        QFETCH(std::optional<KeyChord>, stored);

        Field f;
        QVERIFY(f.load());
        QCOMPARE(f.text->property("text").toString(), QStringLiteral("Ctrl+Alt+Left"));
        QCOMPARE(f.recorder->title(), QStringLiteral("Ctrl+Alt+Left"));
        f.registrar.taken = taken;
        const auto quiet = ShortcutRecorder::setBeep([] {});
        f.type(keys);
        ShortcutRecorder::setBeep(quiet);

        QVERIFY(!f.recorder->isRecording());
        QCOMPARE(f.text->property("text").toString(), shown);
        QCOMPARE(f.recorder->title(), shown == QLatin1String("None") ? ShortcutRecorder::emptyTitle : shown);
        QCOMPARE(f.reason->property("text").toString(), reason);
        QCOMPARE(f.reason->isVisible(), !reason.isEmpty());
        QCOMPARE(f.settings.shortcuts().contains("leftHalf") ? std::optional(f.settings.shortcuts().value("leftHalf")) : std::nullopt,
                 stored);
        QCOMPARE(f.registrar.registered.contains("leftHalf") ? std::optional(f.registrar.registered.value("leftHalf").chord) : std::nullopt,
                 stored);
    }

    void conflictIsMarked()
    {
        Field f;
        QVERIFY(f.load());
        const QColor normal = f.text->property("color").value<QColor>();
        f.settings.setShortcutConflicts({"leftHalf"});
        QCOMPARE(f.text->property("color").value<QColor>(), TToken::critical().color(f.harness.appearance().colorScheme()));
        QVERIFY(f.text->property("color").value<QColor>() != normal);
        // A new chord that registers clears the mark.
        f.type({"super+k"});
        QCOMPARE(f.text->property("color").value<QColor>(), normal);
    }
};

QTEST_MAIN(ShortcutFieldTest)
#include "ShortcutFieldTest.moc"
