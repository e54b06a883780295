// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowInteractionTracker.h"

#include "ManualScheduler.h"
#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "events/X11EventMonitors.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

using Record = WindowInteractionTracker::InteractionRecord;

// The click tracker on the session's desktop: the real event monitor and window list, clicks
// made through XTest on another application's window and on one of this process's own windows
// lying over it.
class WindowInteractionTrackerX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase() skips every test of the class, so no window is opened and no click
    // is sent outside the test session.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows and clicks, so it runs only inside scripts/test-session");
    }

    void clickOnOurWindowKeepsTheRecord_data()
    {
        // The title bar belongs to the frame the window manager puts around our window, not to the
        // client area, so a press there has to be recognised as ours separately.
        QTest::addColumn<bool>("onTitleBar");
        QTest::newRow("inside it") << false;
        QTest::newRow("on its title bar") << true;
    }

    void clickOnOurWindowKeepsTheRecord()
    {
        QFETCH(bool, onTitleBar);
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Beneath");
        options.position = QPoint(100, 100);
        options.size = QSize(700, 500);
        // The window has to belong to another process: one of our own would be ignored and could
        // never replace the record.
        const xcb_window_t beneath = x11.startTestClient(options);
        QVERIFY(beneath != XCB_WINDOW_NONE);
        QWidget own;
        own.setWindowTitle(QStringLiteral("Ours"));
        own.setGeometry(300, 250, 300, 200);
        own.show();
        const auto ownWindow = xcb_window_t(own.winId());
        // Frame extents appear only after the window manager has framed the window, and it must be
        // active to lie on top. Measuring or clicking earlier could use the wrong geometry or hit
        // the window beneath.
        QVERIFY(X11Fixture::waitFor([&] { return x11.frameExtents(ownWindow) && x11.activeWindow() == ownWindow; }));
        const QRect ours = *x11.frame(ownWindow);
        const QRect ourClient = *x11.clientGeometry(ownWindow);
        // Wherever ours is clicked, the other window lies under the pointer too, so a tracker that
        // looked through ours would record it and fail the test.
        QVERIFY(x11.frame(beneath)->contains(ours));

        // Declared first because the three objects after it are built on this connection, and so
        // it is destroyed after them.
        const XcbDisplay display;
        X11Accessibility ax(display);
        X11Screens screens(display);
        X11EventMonitors monitors(display);
        // Presses are real but queued work waits for runPending(), which lets the test tell a
        // press that queued nothing from one whose task has not run yet.
        ManualScheduler scheduler;
        WindowInteractionTracker tracker(ax, screens, monitors, scheduler);
        // Started before the test adds its own monitor, so that the tracker's handler comes first
        // for each press.
        tracker.start({qint32(QCoreApplication::applicationPid())});
        // Every press as the monitor reports it; the tracker's handler has run when this one has.
        QList<EventMonitors::MouseDown> presses;
        QVERIFY(monitors.addGlobalLeftMouseDownMonitor([&](const EventMonitors::MouseDown &press) { presses.append(press); }));
        const Record earlier{4242, 1, Rect(0, 0, 100, 100), QStringLiteral("Earlier"), QDateTime::currentDateTime()};
        tracker.setLastInteraction(earlier);

        // Halfway between the top of the frame and the top of the client area is on the title bar:
        // with tops at 250 and 280 the click goes to y = 265.
        x11.clickAt(onTitleBar ? QPoint(ours.center().x(), (ours.top() + ourClient.top()) / 2) : ourClient.center());
        // The press comes back from the X server asynchronously, so the event loop has to run
        // until the monitor reports it.
        QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 1, 5000);
        QVERIFY(presses.at(0).onOwnWindow);
        // Checked before runPending(), as the press on our window must not leave a task at all.
        QCOMPARE(scheduler.pendingCount(), 0);
        scheduler.runPending();
        QCOMPARE(tracker.lastInteraction(), std::optional(earlier));

        // A click on the other window, beside ours, replaces it.
        x11.clickAt(QPoint(x11.frame(beneath)->left() + 60, ourClient.center().y()));
        QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 2, 5000);
        QVERIFY(!presses.at(1).onOwnWindow);
        scheduler.runPending();
        QVERIFY(tracker.lastInteraction());
        QCOMPARE(tracker.lastInteraction()->windowNumber, qint64(beneath));
        QCOMPARE(tracker.lastInteraction()->title, QStringLiteral("Beneath"));
    }
};

// The test shows a QWidget, which needs a full QApplication.
QTEST_MAIN(WindowInteractionTrackerX11Test)
#include "WindowInteractionTrackerX11Test.moc"
