// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayList.h"
#include "SnapNoticePresenter.h"
#include "TavikError.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"

#include "FakePermissionChecking.h"
#include "RealWindowManagement.h"
#include "RectTesting.h"
#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "events/X11EventMonitors.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double primaryHeight = RealWindowManagement::primaryHeight;
const Rect primaryFrame(0, 0, 1920, 1080);
// The second monitor's top is level with the primary's, so its bottom lies 56 points up.
const Rect secondaryFrame(1920, 56, 1280, 1024);
constexpr double gap = 8;

const QList<WindowAction> placements = {
    WindowAction::maximize,    WindowAction::center,      WindowAction::leftHalf,      WindowAction::rightHalf,
    WindowAction::topHalf,     WindowAction::bottomHalf,  WindowAction::topLeft,       WindowAction::topRight,
    WindowAction::bottomLeft,  WindowAction::bottomRight, WindowAction::leftThird,     WindowAction::centerThird,
    WindowAction::rightThird,  WindowAction::leftTwoThirds, WindowAction::rightTwoThirds,
};

//! The window manager on the session's real desktop.
struct Session : RealWindowManagement {
    WindowManagerService &make() { return RealWindowManagement::make(gap); }
};

} // namespace

// Real windows (xterm and the test client) moved under openbox on the session's two monitors.
class WindowManagerX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void layersSeeTheSession()
    {
        Session session;
        QVERIFY(session.ax.isProcessTrusted());
        const QList<DisplayGeometry> displays = DisplayList::currentDisplays(session.screens);
        QCOMPARE(displays.size(), 2);
        QCOMPARE(displays.at(0).frame, primaryFrame);
        QCOMPARE(displays.at(0).visibleFrame, primaryFrame);
        QCOMPARE(displays.at(1).frame, secondaryFrame);
        QCOMPARE(session.screens.mainDisplayID(), displays.at(0).id);
        QVERIFY(displays.at(0).id != displays.at(1).id);
        // Display numbers come from the monitors' names, so they survive a restart.
        X11Screens again(session.display);
        QCOMPARE(again.mainDisplayID(), displays.at(0).id);
        QCOMPARE(DisplayList::primaryScreenMaxY(session.screens), primaryHeight);
    }

    void everyPlacementOnBothMonitors_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<Rect>("display");
        QTest::newRow("xterm, primary") << "xterm" << QPoint(100, 100) << primaryFrame;
        QTest::newRow("xterm, secondary") << "xterm" << QPoint(2100, 100) << secondaryFrame;
        QTest::newRow("test client, primary") << "client" << QPoint(100, 100) << primaryFrame;
        QTest::newRow("test client, secondary") << "client" << QPoint(2100, 100) << secondaryFrame;
    }

    void everyPlacementOnBothMonitors()
    {
        QFETCH(QString, client);
        QFETCH(QPoint, position);
        QFETCH(Rect, display);
        Session session;
        xcb_window_t window = XCB_WINDOW_NONE;
        if (client == QLatin1String("xterm")) {
            window = session.x11.startXterm(
                {QStringLiteral("-geometry"), QStringLiteral("80x24+%1+%2").arg(position.x()).arg(position.y()), QStringLiteral("-title"),
                 QStringLiteral("Snapped terminal")});
        } else {
            X11Fixture::TestClientOptions options;
            options.title = QStringLiteral("Snapped client");
            options.size = QSize(500, 400);
            options.position = position;
            window = session.x11.startTestClient(options);
        }
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        auto &service = session.make();
        const auto [toleranceX, toleranceY] = session.tolerance(window);
        const Rect start = *session.frame(window);

        for (const WindowAction action : placements) {
            const auto before = session.frame(window);
            QVERIFY(before);
            const Rect expected = targetFrame(action, display, *before, gap);
            WindowSnapResult result;
            try {
                result = service.perform(action);
            } catch (const TavikError &error) {
                QFAIL(qPrintable(QStringLiteral("%1 failed: %2").arg(title(action), error.message())));
            }
            const auto after = session.frame(window);
            QVERIFY2(after && WindowManagerService::framesMatch(*after, expected, toleranceX, toleranceY),
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(title(action), frameText(after), frameText(expected))));
            QCOMPARE(result.windowTitle, client == QLatin1String("xterm") ? QStringLiteral("Snapped terminal") : QStringLiteral("Snapped client"));
        }

        // Back to where it was before the first maximise, then over to the other monitor and back.
        service.perform(WindowAction::restore);
        QVERIFY2(WindowManagerService::framesMatch(*session.frame(window), start, toleranceX, toleranceY), qPrintable(frameText(session.frame(window))));
        const Rect other = display == primaryFrame ? secondaryFrame : primaryFrame;
        const auto centreOn = [&](const Rect &area) {
            const auto frame = session.frame(window);
            return frame && area.contains(Point{frame->midX(), frame->midY()});
        };
        QCOMPARE(service.perform(WindowAction::nextDisplay).outcome, WindowSnapResult::Outcome::moved);
        QVERIFY2(centreOn(other), qPrintable(frameText(session.frame(window))));
        QCOMPARE(service.perform(WindowAction::previousDisplay).outcome, WindowSnapResult::Outcome::moved);
        QVERIFY2(centreOn(display), qPrintable(frameText(session.frame(window))));
    }

    void displayMovesUndoAndRestore()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Travelling client");
        options.size = QSize(600, 400);
        options.position = QPoint(200, 150);
        const xcb_window_t window = session.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        auto &service = session.make();
        const Rect start = *session.frame(window);
        const auto centreOn = [&](const Rect &display) {
            const auto frame = session.frame(window);
            return frame && display.contains(Point{frame->midX(), frame->midY()});
        };

        QCOMPARE(service.perform(WindowAction::nextDisplay).outcome, WindowSnapResult::Outcome::moved);
        QVERIFY2(centreOn(secondaryFrame), qPrintable(frameText(session.frame(window))));
        QCOMPARE(service.perform(WindowAction::nextDisplay).outcome, WindowSnapResult::Outcome::moved);
        QVERIFY2(centreOn(primaryFrame), "wraps around to the first display");
        service.perform(WindowAction::previousDisplay);
        QVERIFY(centreOn(secondaryFrame));
        service.perform(WindowAction::previousDisplay);
        QVERIFY(centreOn(primaryFrame));
        QVERIFY(WindowManagerService::framesMatch(*session.frame(window), start, 4));

        service.perform(WindowAction::leftHalf);
        service.perform(WindowAction::undo);
        QVERIFY2(WindowManagerService::framesMatch(*session.frame(window), start, 4), qPrintable(frameText(session.frame(window))));
        QCOMPARE(service.perform(WindowAction::undo).outcome, WindowSnapResult::Outcome::alreadyAtTarget);

        service.perform(WindowAction::maximize);
        QVERIFY(WindowManagerService::framesMatch(*session.frame(window), primaryFrame, 4));
        service.perform(WindowAction::rightHalf);
        service.perform(WindowAction::maximize);
        service.perform(WindowAction::restore);
        QVERIFY2(WindowManagerService::framesMatch(*session.frame(window), start, 4), qPrintable(frameText(session.frame(window))));
    }

    void windowTooLargeForTheTargetIsReported()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Stubborn client");
        options.size = QSize(1000, 700);
        options.minSize = QSize(1000, 700);
        options.position = QPoint(100, 100);
        const xcb_window_t window = session.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        auto &service = session.make();
        try {
            service.perform(WindowAction::leftThird);
            QFAIL("a third of 1920 points is narrower than the window's minimum");
        } catch (const TavikError &error) {
            QCOMPARE(error, TavikError::snapDidNotApply());
        }
        // It took what it could but kept its minimum width.
        const auto frame = session.x11.clientGeometry(window);
        QVERIFY(frame);
        QCOMPARE(frame->width(), 1000);
        // Undo still knows where it was.
        service.perform(WindowAction::undo);
        QCOMPARE(session.x11.frame(window)->topLeft(), QPoint(100, 100));
    }

    void maximisedWindowIsSnapped()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Maximised client");
        options.size = QSize(500, 400);
        options.position = QPoint(300, 300);
        const xcb_window_t window = session.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        session.x11.sendToRoot(window, "_NET_WM_STATE",
                           {1, session.x11.atom("_NET_WM_STATE_MAXIMIZED_VERT"), session.x11.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0});
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.frame(window)->width() == 1920; }));
        auto &service = session.make();
        service.perform(WindowAction::rightHalf);
        const Rect expected = targetFrame(WindowAction::rightHalf, primaryFrame, primaryFrame, gap);
        QVERIFY2(WindowManagerService::framesMatch(*session.frame(window), expected, 4), qPrintable(frameText(session.frame(window))));
    }

    void clicksAndActivationsAreRemembered()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Clicked client");
        options.size = QSize(400, 300);
        options.position = QPoint(2200, 300);
        const xcb_window_t clicked = session.x11.startTestClient(options);
        options.title = QStringLiteral("Activated client");
        options.position = QPoint(200, 300);
        const xcb_window_t activated = session.x11.startTestClient(options);
        QVERIFY(clicked != XCB_WINDOW_NONE && activated != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(activated));
        session.make();
        session.tracker.start({qint32(QCoreApplication::applicationPid())});

        // A real click on the first window, through the X server's test input.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("2400"), QStringLiteral("450"),
                                                               QStringLiteral("click"), QStringLiteral("1")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(session.tracker.lastInteraction() && session.tracker.lastInteraction()->windowNumber == qint64(clicked),
                                 5000);
        QCOMPARE(session.tracker.lastInteraction()->title, QStringLiteral("Clicked client"));

        // Activating the other window records it through the activation observer.
        session.x11.sendToRoot(activated, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        QTRY_VERIFY_WITH_TIMEOUT(session.tracker.lastInteraction()->title == QLatin1String("Activated client"), 5000);
        QCOMPARE(session.tracker.lastInteraction()->windowNumber, qint64(activated));
        QVERIFY(session.service->lastExternalApplication());
        session.tracker.stop();
    }

    void fullScreenWindowIsLeftAlone()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Full-screen client");
        options.position = QPoint(100, 100);
        const xcb_window_t window = session.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        session.x11.sendToRoot(window, "_NET_WM_STATE", {1, session.x11.atom("_NET_WM_STATE_FULLSCREEN"), 0, 2, 0});
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.clientGeometry(window)->size() == QSize(1920, 1080); }));
        auto &service = session.make();
        try {
            service.perform(WindowAction::leftHalf);
            QFAIL("a full-screen window was moved");
        } catch (const TavikError &error) {
            QCOMPARE(error, TavikError::fullScreenWindow());
        }
        QCOMPARE(session.x11.clientGeometry(window)->size(), QSize(1920, 1080));
    }

    // With this application in front, a placement goes to the front-most window of another one.
    void withThisApplicationInFrontTheNextWindowIsSnapped()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Window behind the app");
        options.size = QSize(500, 400);
        options.position = QPoint(400, 300);
        const xcb_window_t other = session.x11.startTestClient(options);
        QVERIFY(other != XCB_WINDOW_NONE);
        QWidget own;
        own.setWindowTitle(QStringLiteral("Tavikly"));
        own.resize(300, 200);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        session.x11.sendToRoot(xcb_window_t(own.winId()), "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        QVERIFY(session.waitActive(xcb_window_t(own.winId())));
        auto &service = session.make();
        const WindowSnapResult result = service.perform(WindowAction::maximize);
        QCOMPARE(result.windowTitle, QStringLiteral("Window behind the app"));
        QVERIFY2(WindowManagerService::framesMatch(*session.frame(other), primaryFrame, 4), qPrintable(frameText(session.frame(other))));
    }

    void dockStrutsShrinkOnlyTheirMonitor()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Panel");
        options.type = QStringLiteral("dock");
        options.size = QSize(1280, 30);
        options.position = QPoint(1920, 0);
        const xcb_window_t dock = session.x11.startTestClient(options);
        QVERIFY(dock != XCB_WINDOW_NONE);
        // Reserve the top 30 pixels of the second monitor (x 1920 to 3199).
        const uint32_t strut[12] = {0, 0, 30, 0, 0, 0, 0, 0, 1920, 3199, 0, 0};
        xcb_change_property(session.x11.connection(), XCB_PROP_MODE_REPLACE, dock, session.x11.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                            32, 12, strut);
        xcb_flush(session.x11.connection());
        QVERIFY(X11Fixture::waitFor([&] {
            const QList<DisplayGeometry> displays = DisplayList::currentDisplays(session.screens);
            return displays.size() == 2 && displays.at(1).visibleFrame == Rect(1920, 56, 1280, 994);
        }));
        QCOMPARE(DisplayList::currentDisplays(session.screens).at(0).visibleFrame, primaryFrame);
    }

    void noticeNeverTakesTheFocus()
    {
        Session session;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Focused client");
        options.position = QPoint(100, 100);
        const xcb_window_t window = session.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(session.waitActive(window));
        SnapNoticePresenter presenter(session.screens, session.scheduler);
        presenter.show(QStringLiteral("Left Half · Focused client"), AppBanner::Style::success);
        QVERIFY(QTest::qWaitForWindowExposed(presenter.panel()));
        QTest::qWait(100);
        QCOMPARE(session.x11.activeWindow(), window);
        // Centred at the top of the monitor under the pointer, 12 points down.
        QCOMPARE(presenter.panel()->geometry().top(), 12);
    }
};

QTEST_MAIN(WindowManagerX11Test)
#include "WindowManagerX11Test.moc"
