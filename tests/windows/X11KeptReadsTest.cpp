// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"
#include "RealWindowManagement.h"
#include "TavikErrorTesting.h"

#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

using namespace AccessibilityReaders;

namespace
{
std::optional<ScreenInfo> primaryScreen(X11Screens &screens)
{
    for (const ScreenInfo &screen : screens.screens()) {
        if (screen.frame.minX() == 0 && screen.frame.minY() == 0)
            return screen;
    }
    return std::nullopt;
}
} // namespace

// What the X11 layers keep between reads is never older than what the server holds: another
// client's change shows once its event has come, in the same turn of the loop or any later one
// (what is read of other windows is kept from one snap to the next); a write drops the kept size
// of its window, and a destroyed window takes what is kept of it along.
class X11KeptReadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void windowReadsFollowChanges_data()
    {
        QTest::addColumn<bool>("nextTurn");
        QTest::newRow("same turn, after the events") << false;
        QTest::newRow("next turn") << true;
    }

    void windowReadsFollowChanges()
    {
        QFETCH(bool, nextTurn);
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Before");
        options.position = QPoint(120, 140);
        options.size = QSize(400, 300);
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        X11Accessibility ax{XcbDisplay()};
        const AXElement element{AXElement::Kind::window, 0, window};
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(QStringLiteral("Before")));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(QStringLiteral("AXWindow")));
        QCOMPARE(ax.sizeIncrement(element), (Size{1, 1}));
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXFullScreen")), std::optional(false));

        // Another client renames the window, gives it size steps and makes it a utility window.
        xcb_connection_t *other = x11.connection();
        const QByteArray title = QStringLiteral("After ✓").toUtf8();
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, x11.atom("_NET_WM_NAME"), x11.atom("UTF8_STRING"), 8,
                            uint32_t(title.size()), title.constData());
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_resize_inc(&hints, 7, 11);
        xcb_icccm_set_wm_normal_hints(other, window, &hints);
        x11.setWindowType(window, "_NET_WM_WINDOW_TYPE_UTILITY");
        if (nextTurn) {
            QCoreApplication::processEvents();
        } else {
            // A read that always asks the server: the changes' events come before its answer.
            QVERIFY(copyPointAttribute(ax, element, QStringLiteral("AXPosition")));
        }
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(QStringLiteral("After ✓")));
        QCOMPARE(ax.sizeIncrement(element), (Size{7, 11}));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(QStringLiteral("AXUnknown")));

        // The window is gone: nothing kept of it answers for it any more. (The loop does not
        // turn while waiting for the server to let it go.)
        x11.stopClients();
        const QDeadlineTimer deadline(5000);
        while (x11.frame(window) && !deadline.hasExpired()) {
        }
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(element, QStringLiteral("AXTitle"), value), AXError::invalidUIElement);
    }

    void snapsSeeAChangedWindowAfresh_data()
    {
        QTest::addColumn<bool>("changeClass"); // else its type
        QTest::newRow("class") << true;
        QTest::newRow("type") << false;
    }

    void snapsSeeAChangedWindowAfresh()
    {
        QFETCH(bool, changeClass);
        RealWindowManagement real;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Changing");
        options.instance = QStringLiteral("changing");
        options.className = QStringLiteral("Before");
        options.position = QPoint(300, 200);
        options.size = QSize(500, 300);
        const xcb_window_t window = real.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(real.waitActive(window));
        WindowManagerService &service = real.make();

        // The first snap reads the window and its application, and what it read is kept.
        const WindowSnapResult first = service.perform(WindowAction::leftHalf);
        QCOMPARE(first.outcome, WindowSnapResult::Outcome::moved);
        QCOMPARE(first.applicationName, QStringLiteral("Before"));
        QCoreApplication::processEvents();

        // The owner changes the window between two snaps, each in its own turn of the loop.
        if (changeClass)
            real.x11.setWindowClass(window, QStringLiteral("changing"), QStringLiteral("After"));
        else
            real.x11.setWindowType(window, "_NET_WM_WINDOW_TYPE_UTILITY");
        QCoreApplication::processEvents();
        if (changeClass) {
            const WindowSnapResult second = service.perform(WindowAction::rightHalf);
            QCOMPARE(second.outcome, WindowSnapResult::Outcome::moved);
            QCOMPARE(second.applicationName, QStringLiteral("After"));
        } else {
            // Its application's only window is no ordinary window any more: nothing to snap.
            QCOMPARE(errorOf([&] { service.perform(WindowAction::rightHalf); }), std::optional(TavikError::noFocusedApplication()));
        }
    }

    void snapKeepsWhatItsWriteLeavesButNotPastItsEvent()
    {
        // A snap's write drops only the frame's size: the window's title is kept from the first
        // snap to the next, and still goes as soon as its change comes.
        RealWindowManagement real;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Report");
        options.position = QPoint(300, 200);
        options.size = QSize(500, 300);
        const xcb_window_t window = real.x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(real.waitActive(window));
        WindowManagerService &service = real.make();
        const WindowSnapResult first = service.perform(WindowAction::leftHalf);
        QCOMPARE(first.outcome, WindowSnapResult::Outcome::moved);
        QCOMPARE(first.windowTitle, QStringLiteral("Report"));
        QCoreApplication::processEvents();

        xcb_connection_t *other = real.x11.connection();
        const QByteArray title = QByteArrayLiteral("Renamed");
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, real.x11.atom("_NET_WM_NAME"), real.x11.atom("UTF8_STRING"), 8,
                            uint32_t(title.size()), title.constData());
        real.x11.sync();
        QCoreApplication::processEvents();
        const WindowSnapResult second = service.perform(WindowAction::rightHalf);
        QCOMPARE(second.outcome, WindowSnapResult::Outcome::moved);
        QCOMPARE(second.windowTitle, QStringLiteral("Renamed"));
    }

    void destroyedWindowIsDropped()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Destroyed");
        options.position = QPoint(150, 150);
        options.size = QSize(400, 300);
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        X11Accessibility ax{XcbDisplay()};
        const AXElement element{AXElement::Kind::window, 0, window};
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(QStringLiteral("Destroyed")));
        const auto listed = [&ax, window]() -> std::optional<WindowListEntry> {
            for (const WindowListEntry &entry : ax.windowList().value_or(QList<WindowListEntry>{})) {
                if (entry.number == qint64(window))
                    return entry;
            }
            return std::nullopt;
        };
        const auto entry = listed();
        QVERIFY(entry && entry->ownerPID);
        const qint32 owner = qint32(*entry->ownerPID);
        QVERIFY(ax.runningApplication(owner));
        QCoreApplication::processEvents();

        // Another client destroys the window; its owner runs on, so only the server's notice
        // can tell that what is kept of it is gone.
        x11.destroyWindow(window);
        // The window manager drops it from its client list on its own time; until then the
        // list still names it, and the server still names its owner by its id.
        QVERIFY(X11Fixture::waitFor([&x11, window] {
            const std::vector<xcb_window_t> clients = x11.clientList();
            return std::find(clients.begin(), clients.end(), window) == clients.end();
        }));
        QCoreApplication::processEvents();
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(element, QStringLiteral("AXTitle"), value), AXError::invalidUIElement);
        QCOMPARE(listed(), std::nullopt);
        QCOMPARE(ax.runningApplication(owner), std::nullopt);
    }

    // Reads of the whole window list do not ask the system whether each owner runs: a quit
    // shows through the windows' destruction, in the application's reads as in the list.
    void quitOwnerLeavesTheApplicationReads()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Quitting");
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        const qint32 owner = qint32(x11.pid(window));
        QVERIFY(owner > 0);
        X11Accessibility ax{XcbDisplay()};
        const AXElement application = ax.createApplication(owner);
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(application, QStringLiteral("AXWindows"), value), AXError::success);
        QCOMPARE(std::get<QList<AXElement>>(value).size(), 1);
        QVERIFY(ax.runningApplication(owner));
        QCoreApplication::processEvents();

        x11.stopClients();
        QVERIFY(X11Fixture::waitFor([&x11, window] {
            const std::vector<xcb_window_t> clients = x11.clientList();
            return std::find(clients.begin(), clients.end(), window) == clients.end();
        }));
        QCOMPARE(ax.copyAttributeValue(application, QStringLiteral("AXWindows"), value), AXError::invalidUIElement);
        QCOMPARE(ax.runningApplication(owner), std::nullopt);
        const AXElement element{AXElement::Kind::window, owner, window};
        QCOMPARE(ax.copyAttributeValue(element, QStringLiteral("AXTitle"), value), AXError::invalidUIElement);
    }

    void windowTakingAGoneWindowsIdIsReadAfresh()
    {
        X11Accessibility ax{XcbDisplay()};
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("First");
        xcb_window_t window = XCB_WINDOW_NONE;
        {
            X11Fixture first;
            window = first.startTestClient(options);
            QVERIFY(window != XCB_WINDOW_NONE);
        }
        // The layer asks after the window once it is gone, as it may when the desktop it read
        // last still named it.
        const AXElement element{AXElement::Kind::window, 0, window};
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(element, QStringLiteral("AXTitle"), value), AXError::invalidUIElement);

        // A client that connects after the first one left takes its place on the server, and
        // its first window usually takes the same id.
        X11Fixture x11;
        options.title = QStringLiteral("Second");
        if (x11.startTestClient(options) != window)
            QSKIP("the server gave the new window another id");
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(QStringLiteral("Second")));
        QCoreApplication::processEvents();
        x11.setWindowType(window, "_NET_WM_WINDOW_TYPE_UTILITY");
        QCoreApplication::processEvents();
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(QStringLiteral("AXUnknown")));
    }

    void writeDropsTheKeptSize()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Resized");
        options.position = QPoint(200, 150);
        options.size = QSize(400, 300);
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        X11Accessibility ax{XcbDisplay()};
        const AXElement element{AXElement::Kind::window, 0, window};
        const auto before = copySizeAttribute(ax, element, QStringLiteral("AXSize"));
        QVERIFY(before);
        QCOMPARE(copySizeAttribute(ax, element, QStringLiteral("AXSize")), before);
        const Size wanted{before->width + 90, before->height + 70};
        QCOMPARE(ax.setAttributeValue(element, QStringLiteral("AXSize"), wanted), AXError::success);
        // In the same turn: the size is read back from the server, not the one kept before.
        QCOMPARE(copySizeAttribute(ax, element, QStringLiteral("AXSize")), std::optional(wanted));
        QCOMPARE(x11.frame(window)->size(), QSize(int(wanted.width), int(wanted.height)));
    }

    void screensFollowMonitorsAndStruts()
    {
        X11Fixture x11;
        X11Screens screens{XcbDisplay()};
        const int count = int(screens.screens().size());
        const auto primary = primaryScreen(screens);
        QVERIFY(primary);

        // A monitor added and removed shows without any other call in between.
        const auto removeMonitor = [] {
            QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("kept-reads")});
        };
        QCOMPARE(QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("kept-reads"),
                                                              QStringLiteral("640/100x480/100+100+100"), QStringLiteral("none")}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(screens.screens().size()), count + 1, 5000);
        removeMonitor();
        QTRY_COMPARE_WITH_TIMEOUT(int(screens.screens().size()), count, 5000);

        // A strut set on a client and taken away again.
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Strut");
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        xcb_connection_t *other = x11.connection();
        const xcb_atom_t strutPartial = x11.atom("_NET_WM_STRUT_PARTIAL");
        // 40 pixels along the top of the primary monitor.
        const uint32_t strut[12] = {0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, strutPartial, XCB_ATOM_CARDINAL, 32, 12, strut);
        x11.sync();
        QTRY_COMPARE_WITH_TIMEOUT(primaryScreen(screens)->visibleFrame.height(), primary->visibleFrame.height() - 40, 5000);
        xcb_delete_property(other, window, strutPartial);
        x11.sync();
        QTRY_COMPARE_WITH_TIMEOUT(primaryScreen(screens)->visibleFrame, primary->visibleFrame, 5000);
    }
};

QTEST_MAIN(X11KeptReadsTest)
#include "X11KeptReadsTest.moc"
