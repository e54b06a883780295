// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "ModuleCatalog.h"
#include "RealWindowManagement.h"
#include "RectTesting.h"
#include "WindowAction.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "PrivateXdgFolders.h"
#include "defaults/JsonFileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

namespace
{
const QString conflictText = QStringLiteral("Shortcut conflicts with another app");
const QStringList arrowActions{QStringLiteral("Left Half"), QStringLiteral("Right Half"), QStringLiteral("Top Half"),
                               QStringLiteral("Bottom Half")};
constexpr uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr uint16_t controlSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
constexpr quint64 controlCommand = KeyChord::control | KeyChord::command;

//! Taps \a key with \a modifiers held, as the user types it.
void type(const QList<xcb_keysym_t> &modifiers, xcb_keysym_t key)
{
    XTestKeyboard keyboard;
    keyboard.tap(modifiers, keyboard.keycode(key));
}

//! Whether the window manager holds Ctrl+Alt+Left, as openbox's stock bindings do.
bool windowManagerHoldsTheArrows()
{
    XTestKeyboard probe;
    return probe.grab(probe.keycode(XK_Left), controlAlt) != 0;
}
} // namespace

// The window actions' chords chosen on the Window Manager page of the built application, as a
// user does: the recorder pressed over AT-SPI or with the pointer, the chord typed on the
// keyboard (XTest), and the chord then pressed to snap a real xterm. Run once in the ordinary
// test session and once with openbox's stock configuration, which holds the Ctrl+Alt arrows.
class WindowManagerShortcutsEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    //! The window manager alone, and no chord chosen yet.
    static void freshStore()
    {
        QFile::remove(JsonFileDefaults::standardPath());
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("windowManagement"))});
        QVERIFY(defaults.synchronize());
    }

    //! The chord the application keeps for \a identifier in its store now.
    static std::optional<KeyChord> storedChord(const QString &identifier)
    {
        const JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        const std::optional<QByteArray> data = defaults.data(SettingsKeys::shortcuts);
        const std::optional<ShortcutTable> table = data ? AppSettings::decodeShortcuts(*data) : std::nullopt;
        return table && table->contains(identifier) ? std::optional(table->value(identifier)) : std::nullopt;
    }

    //! Starts Tavikly on its Window Manager page; false when the page never came.
    static bool openPage(DrivenApp &driven)
    {
        if (!driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}))
            return false;
        const AtspiDriver::Element item = driven.atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Window Manager"));
        if (!item.isValid() || !driven.atspi.click(item))
            return false;
        return driven.atspi.waitFor(driven.app, QStringLiteral("push button"), QStringLiteral("Left Half")).isValid();
    }

    //! The recorder of Left Half once it shows \a title.
    static AtspiDriver::Element recorder(DrivenApp &driven, const QString &title)
    {
        return driven.atspi.waitFor(driven.app, QStringLiteral("push button"), QStringLiteral("Left Half: ") + title);
    }

    //! Starts recording on Left Half's recorder, over AT-SPI or with the pointer.
    static bool startRecording(DrivenApp &driven, const QString &title, bool overAtspi)
    {
        const AtspiDriver::Element button = recorder(driven, title);
        if (!button.isValid())
            return false;
        if (!(overAtspi ? driven.atspi.doAction(button, QStringLiteral("Press")) : driven.atspi.click(button)))
            return false;
        return recorder(driven, QStringLiteral("Type shortcut…")).isValid();
    }

    /*!
     * Turns to \a xterm, types \a modifiers with Left and tells whether the terminal then fills
     * the left half of its monitor; what went wrong in \a failure.
     */
    static bool snapsToTheLeftHalf(RealWindowManagement &session, xcb_window_t xterm, const QList<xcb_keysym_t> &modifiers, QString *failure)
    {
        const std::optional<Rect> start = session.x11.turnTo(xterm) ? session.frame(xterm) : std::nullopt;
        // openbox reserves no struts here, so the visible frame is the whole monitor.
        const std::optional<Rect> monitor = session.monitorFrame(xterm);
        if (!start || !monitor) {
            *failure = QStringLiteral("the terminal could not be turned to, or its monitor not found");
            return false;
        }
        const Rect expected = targetFrame(WindowAction::leftHalf, *monitor, *start, AppSettings::defaultWindowGap);
        const auto [toleranceX, toleranceY] = session.tolerance(xterm);
        type(modifiers, XK_Left);
        if (X11Fixture::waitFor([&] {
                const auto frame = session.frame(xterm);
                return frame && WindowManagerService::framesMatch(*frame, expected, toleranceX, toleranceY);
            }))
            return true;
        *failure = QStringLiteral("%1, expected %2").arg(frameText(session.frame(xterm)), frameText(expected));
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void init() { freshStore(); }

    void chosenChordSnapsTheWindowAndSurvivesARestart_data()
    {
        QTest::addColumn<bool>("overAtspi");
        QTest::newRow("recorder pressed over AT-SPI") << true;
        QTest::newRow("recorder clicked") << false;
    }

    void chosenChordSnapsTheWindowAndSurvivesARestart()
    {
        QFETCH(bool, overAtspi);
        const bool stock = windowManagerHoldsTheArrows();
        // The run with openbox's stock configuration says so, lest a session without it pass unseen.
        QCOMPARE(stock, qEnvironmentVariableIsSet("TAVIK_STOCK_OPENBOX"));
        {
            DrivenApp driven;
            QVERIFY2(openPage(driven), qPrintable(driven.atspi.error()));
            AtspiDriver &atspi = driven.atspi;
            // Under openbox's stock bindings the four arrow chords are taken, and the tiles say so.
            for (const QString &action : arrowActions) {
                const AtspiDriver::Element tile = atspi.waitFor(driven.app, QStringLiteral("push button"), action);
                QVERIFY(tile.isValid());
                QCOMPARE(atspi.description(tile), stock ? conflictText : QString());
            }
            // The start-up banner names them and offers to change them.
            const QString named = QStringLiteral("Ctrl+Alt+Left, Ctrl+Alt+Right and 2 more are used by another app.");
            if (stock) {
                QVERIFY(atspi.waitFor(driven.app, QStringLiteral("alert message"), named).isValid());
                QVERIFY(atspi.find(driven.app, QStringLiteral("push button"), QStringLiteral("Change Shortcuts…")).isValid());
            } else {
                QVERIFY(!atspi.find(driven.app, QStringLiteral("alert message"), named).isValid());
            }

            QVERIFY(startRecording(driven, QStringLiteral("Ctrl+Alt+Left"), overAtspi));
            type({XK_Control_L, XK_Super_L}, XK_Left);
            QVERIFY(recorder(driven, QStringLiteral("Ctrl+Super+Left")).isValid());
            QVERIFY(AtspiDriver::waitUntil([] { return storedChord(QStringLiteral("leftHalf")) == KeyChord{123, controlCommand}; }));
            const AtspiDriver::Element leftHalf = atspi.find(driven.app, QStringLiteral("push button"), QStringLiteral("Left Half"));
            QVERIFY(AtspiDriver::waitUntil([&] { return atspi.description(leftHalf).isEmpty(); }));

            // The chord now snaps a real terminal to the left half of its monitor.
            RealWindowManagement session;
            const xcb_window_t xterm = session.x11.startXterm({QStringLiteral("-title"), QStringLiteral("Chosen chord terminal")});
            QVERIFY(xterm != XCB_WINDOW_NONE);
            QString failure;
            QVERIFY2(snapsToTheLeftHalf(session, xterm, {XK_Control_L, XK_Super_L}, &failure), qPrintable(failure));
        }
        // A new start keeps the chord chosen.
        DrivenApp again;
        QVERIFY2(openPage(again), qPrintable(again.atspi.error()));
        QVERIFY(recorder(again, QStringLiteral("Ctrl+Super+Left")).isValid());
    }

    void chordPressedAsTheMainWindowShowsSnapsOnceTheModulesStart()
    {
        if (windowManagerHoldsTheArrows())
            QSKIP("openbox's stock bindings hold Ctrl+Alt+Left");
        // The modules start after the main window's first frame; a chord pressed as that window
        // maps is held until then and still snaps the terminal, not lost.
        RealWindowManagement session;
        // On the second monitor, where the main window does not cover it and a click turns to it.
        const xcb_window_t xterm = session.x11.startXterm(
            {QStringLiteral("-title"), QStringLiteral("Early chord terminal"), QStringLiteral("-geometry"), QStringLiteral("+2100+100")});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        X11Fixture app;
        QVERIFY(app.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}) != XCB_WINDOW_NONE);
        QString failure;
        QVERIFY2(snapsToTheLeftHalf(session, xterm, {XK_Control_L, XK_Alt_L}, &failure), qPrintable(failure));
    }

    void takenChordIsRefusedEscapeCancelsDeleteClears()
    {
        DrivenApp driven;
        QVERIFY2(openPage(driven), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const QString current = QStringLiteral("Ctrl+Alt+Left");

        // Another client holds Ctrl+Super+Left: the recorder refuses it and says why.
        XTestKeyboard other;
        QCOMPARE(other.grab(other.keycode(XK_Left), controlSuper), 0);
        QVERIFY(startRecording(driven, current, true));
        type({XK_Control_L, XK_Super_L}, XK_Left);
        QVERIFY(atspi.waitFor(driven.app, {}, QStringLiteral("Ctrl+Super+Left is used by the window manager or another app.")).isValid());
        QVERIFY(recorder(driven, current).isValid());

        // Escape leaves the chord as it was.
        QVERIFY(startRecording(driven, current, true));
        type({}, XK_Escape);
        QVERIFY(recorder(driven, current).isValid());

        // Delete leaves Left Half without a chord.
        QVERIFY(startRecording(driven, current, true));
        type({}, XK_Delete);
        QVERIFY(recorder(driven, QStringLiteral("Record")).isValid());
        QVERIFY(AtspiDriver::waitUntil([] {
            const JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            return defaults.data(SettingsKeys::shortcuts) && !storedChord(QStringLiteral("leftHalf"));
        }));
    }
};

QTEST_MAIN(WindowManagerShortcutsEndToEndTest)
#include "WindowManagerShortcutsEndToEndTest.moc"
