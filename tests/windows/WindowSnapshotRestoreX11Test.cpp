// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayList.h"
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

#include <QTest>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace
{
constexpr double primaryHeight = RealWindowManagement::primaryHeight;
const Rect primaryFrame(0, 0, 1920, 1080);
// The second monitor's top is level with the primary's, so its bottom lies 56 points up.
const Rect secondaryFrame(1920, 56, 1280, 1024);

//! The session's screens without one of them, as after that monitor was unplugged.
class ScreensWithout : public Screens
{
public:
    ScreensWithout(Screens &screens, quint32 gone)
        : m_screens(screens)
        , m_gone(gone)
    {
    }

    QList<ScreenInfo> screens() override
    {
        QList<ScreenInfo> remaining = m_screens.screens();
        remaining.removeIf([this](const ScreenInfo &screen) { return screen.number == m_gone; });
        return remaining;
    }
    quint32 mainDisplayID() override { return m_screens.mainDisplayID(); }
    Point mouseLocation() override { return m_screens.mouseLocation(); }
    QPoint nativePrimaryOrigin() override { return m_screens.nativePrimaryOrigin(); }

private:
    Screens &m_screens;
    quint32 m_gone;
};

//! The window manager on the session's real desktop, with the fixture's connection to check it.
struct Session : RealWindowManagement {
    std::unique_ptr<ScreensWithout> remainingScreens;

    //! The window manager after the monitor \a gone went away.
    WindowManagerService &makeWithout(quint32 gone)
    {
        remainingScreens = std::make_unique<ScreensWithout>(screens, gone);
        return make(*remainingScreens);
    }

    xcb_window_t start(const QString &title, const QString &className, QPoint position, QSize size = QSize(500, 400),
                       const QString &type = QString())
    {
        X11Fixture::TestClientOptions options;
        options.title = title;
        options.instance = className.toLower();
        options.className = className;
        options.position = position;
        options.size = size;
        options.type = type;
        return x11.startTestClient(options);
    }

    bool frameIs(xcb_window_t window, const Rect &expected, double tolerance = 4)
    {
        const auto now = frame(window);
        return now && WindowManagerService::framesMatch(*now, expected, tolerance);
    }

    //! Moves and resizes \a window from the fixture's connection, as a pager would, and waits for it.
    bool moveAway(xcb_window_t window, QPoint topLeft)
    {
        // North-west gravity, x, y, width and height given, from a pager.
        x11.sendToRoot(window, "_NET_MOVERESIZE_WINDOW",
                       {1u | (0xFu << 8) | (2u << 12), uint32_t(topLeft.x()), uint32_t(topLeft.y()), 300, 200});
        return X11Fixture::waitFor([&] {
            const auto root = x11.frame(window);
            // A terminal keeps to whole character cells, so only the corner is certain.
            return root && root->topLeft() == topLeft;
        });
    }

    //! The snapshot of the window titled \a title, if listed.
    static std::optional<WindowSnapshot> find(const QList<WindowSnapshot> &snapshots, const QString &title)
    {
        for (const WindowSnapshot &snapshot : snapshots) {
            if (snapshot.title == title)
                return snapshot;
        }
        return std::nullopt;
    }

    //! The placement a saved layout keeps of \a snapshot: its share of its display's visible frame.
    WindowPlacement placementOf(const WindowSnapshot &snapshot)
    {
        for (const DisplayGeometry &d : DisplayList::currentDisplays(screens)) {
            if (d.id == snapshot.displayID)
                return WindowPlacement{QUuid::createUuid(), snapshot.bundleIdentifier, snapshot.title, snapshot.displayID,
                                       NormalizedRect::fromFrame(snapshot.frame, d.visibleFrame)};
        }
        return {};
    }

    [[nodiscard]] quint32 displayId(int index) { return DisplayList::currentDisplays(screens).at(index).id; }
};

} // namespace

// Saved layouts of real windows (the test client and xterm) under openbox on the session's two
// monitors: listing them and putting them back.
class WindowSnapshotRestoreX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void snapshotsOfWindowsOnBothMonitors()
    {
        Session session;
        const xcb_window_t left = session.start(QStringLiteral("Left notes"), QStringLiteral("RestoreLeft"), QPoint(100, 100));
        const xcb_window_t right = session.start(QStringLiteral("Right report"), QStringLiteral("RestoreRight"), QPoint(2100, 200));
        const xcb_window_t terminal = session.x11.startXterm(
            {QStringLiteral("-geometry"), QStringLiteral("80x24+2300+500"), QStringLiteral("-title"), QStringLiteral("Restore terminal")});
        // A process with only a tool window is no ordinary application.
        const xcb_window_t tool = session.start(QStringLiteral("Restore palette"), QStringLiteral("RestoreTool"), QPoint(700, 600),
                                                QSize(200, 300), QStringLiteral("utility"));
        QVERIFY(left && right && terminal && tool);
        auto &service = session.make();
        const quint32 primary = session.displayId(0);
        const quint32 secondary = session.displayId(1);

        const QList<WindowSnapshot> snapshots = service.windowSnapshots();
        const struct {
            xcb_window_t window;
            QString title;
            QString bundle;
            quint32 display;
        } expected[] = {
            {left, QStringLiteral("Left notes"), QStringLiteral("RestoreLeft"), primary},
            {right, QStringLiteral("Right report"), QStringLiteral("RestoreRight"), secondary},
            {terminal, QStringLiteral("Restore terminal"), QStringLiteral("XTerm"), secondary},
        };
        for (const auto &window : expected) {
            const auto snapshot = Session::find(snapshots, window.title);
            QVERIFY2(snapshot, qPrintable(window.title));
            QCOMPARE(snapshot->bundleIdentifier, window.bundle);
            QCOMPARE(snapshot->applicationName, window.bundle);
            QCOMPARE(snapshot->displayID, window.display);
            QCOMPARE(snapshot->frame, *session.frame(window.window));
            // Each is the only window of its own process.
            QCOMPARE(snapshot->id, WindowSnapshot::identifier(snapshot->processIdentifier, 0, window.title));
        }
        QVERIFY(!Session::find(snapshots, QStringLiteral("Restore palette")));
    }

    void restoreOntoEachMonitor()
    {
        Session session;
        const xcb_window_t left = session.start(QStringLiteral("Left notes"), QStringLiteral("RestoreLeft"), QPoint(150, 120));
        const xcb_window_t right = session.start(QStringLiteral("Right report"), QStringLiteral("RestoreRight"), QPoint(2200, 300),
                                                 QSize(600, 450));
        const xcb_window_t terminal = session.x11.startXterm(
            {QStringLiteral("-geometry"), QStringLiteral("80x24+2300+500"), QStringLiteral("-title"), QStringLiteral("Restore terminal")});
        QVERIFY(left && right && terminal);
        auto &service = session.make();
        const QList<WindowSnapshot> snapshots = service.windowSnapshots();
        const xcb_window_t windows[] = {left, right, terminal};
        const QString titles[] = {QStringLiteral("Left notes"), QStringLiteral("Right report"), QStringLiteral("Restore terminal")};
        QList<WindowPlacement> placements;
        QList<Rect> saved;
        for (const QString &title : titles) {
            const auto snapshot = Session::find(snapshots, title);
            QVERIFY2(snapshot, qPrintable(title));
            placements.append(session.placementOf(*snapshot));
            saved.append(snapshot->frame);
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(session.moveAway(windows[i], QPoint(400 + 50 * i, 500)));

        // Back where they were, each on its own monitor. A terminal lands within a character cell.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(service.applyPlacement(placements.at(i)), qPrintable(titles[i]));
            const double tolerance = windows[i] == terminal ? 20 : 4;
            QVERIFY2(session.frameIs(windows[i], saved.at(i), tolerance), qPrintable(titles[i] + u' ' + frameText(session.frame(windows[i]))));
        }

        // Each saved onto the other monitor: same share of that monitor's visible frame.
        const quint32 primary = session.displayId(0);
        const quint32 secondary = session.displayId(1);
        WindowPlacement leftOnSecondary = placements.at(0);
        leftOnSecondary.displayID = secondary;
        QVERIFY(service.applyPlacement(leftOnSecondary));
        const Rect leftExpected = leftOnSecondary.normalizedFrame.toFrame(secondaryFrame);
        QVERIFY2(session.frameIs(left, leftExpected), qPrintable(frameText(session.frame(left))));
        WindowPlacement rightOnPrimary = placements.at(1);
        rightOnPrimary.displayID = primary;
        QVERIFY(service.applyPlacement(rightOnPrimary));
        const Rect rightExpected = rightOnPrimary.normalizedFrame.toFrame(primaryFrame);
        QVERIFY2(session.frameIs(right, rightExpected), qPrintable(frameText(session.frame(right))));
    }

    // A window saved on the second monitor, put back after that monitor went: the primary
    // (the main display) takes it at the same share, kept inside.
    void windowWhoseDisplayIsGone()
    {
        Session session;
        const xcb_window_t right = session.start(QStringLiteral("Right report"), QStringLiteral("RestoreRight"), QPoint(2300, 400),
                                                 QSize(700, 500));
        QVERIFY(right);
        const auto snapshot = Session::find(session.make().windowSnapshots(), QStringLiteral("Right report"));
        QVERIFY(snapshot);
        const quint32 secondary = session.displayId(1);
        QCOMPARE(snapshot->displayID, secondary);
        const WindowPlacement placement = session.placementOf(*snapshot);
        QVERIFY(session.moveAway(right, QPoint(2000, 100)));

        auto &service = session.makeWithout(secondary);
        QCOMPARE(service.currentDisplays().size(), 1);
        QVERIFY(service.applyPlacement(placement));
        const Rect expected = DisplayGeometry::clampFrame(placement.normalizedFrame.toFrame(primaryFrame), primaryFrame, Size{160, 100});
        QVERIFY2(session.frameIs(right, expected), qPrintable(frameText(session.frame(right)) + u' ' + frameText(expected)));
        QVERIFY(primaryFrame.contains(Point{session.frame(right)->midX(), session.frame(right)->midY()}));

        // A display id the desktop never had goes the same way, with every monitor present.
        QVERIFY(session.moveAway(right, QPoint(2000, 100)));
        WindowPlacement unknown = placement;
        unknown.displayID = 0x7e57;
        QVERIFY(session.make().applyPlacement(unknown));
        QVERIFY2(session.frameIs(right, expected), qPrintable(frameText(session.frame(right))));
    }

    void placementsThatCannotBeMatched()
    {
        Session session;
        // One application as two processes, as terminals often are.
        const xcb_window_t one = session.start(QStringLiteral("Pair one"), QStringLiteral("RestorePair"), QPoint(100, 100));
        const xcb_window_t two = session.start(QStringLiteral("Pair two"), QStringLiteral("RestorePair"), QPoint(700, 100));
        const xcb_window_t bystander = session.start(QStringLiteral("Bystander"), QStringLiteral("RestoreBystander"), QPoint(100, 600));
        QVERIFY(one && two && bystander);
        auto &service = session.make();
        const quint32 primary = session.displayId(0);
        const Rect oneStart = *session.frame(one);
        const Rect twoStart = *session.frame(two);
        const Rect bystanderStart = *session.frame(bystander);

        // Nothing runs under that name: false, and no window moves.
        QVERIFY(!service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("NoSuchApplication"), QStringLiteral("Pair one"),
                                                        primary, {0, 0, 0.5, 0.5}}));
        QVERIFY(session.frameIs(one, oneStart, 0) && session.frameIs(two, twoStart, 0) && session.frameIs(bystander, bystanderStart, 0));

        // The hint finds its window in the second process.
        QVERIFY(service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("RestorePair"), QStringLiteral("TWO"), primary,
                                                       {0.5, 0.5, 0.25, 0.25}}));
        QVERIFY2(session.frameIs(two, Rect(960, 540, 480, 270)), qPrintable(frameText(session.frame(two))));
        QVERIFY(session.frameIs(one, oneStart, 0));

        // A hint no title holds: the application's first window (of its earliest process).
        QVERIFY(service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("RestorePair"), QStringLiteral("Pair three"),
                                                       primary, {0, 0.5, 0.25, 0.25}}));
        QVERIFY2(session.frameIs(one, Rect(0, 540, 480, 270)), qPrintable(frameText(session.frame(one))));
        QVERIFY(session.frameIs(two, Rect(960, 540, 480, 270)));

        // A window that cannot shrink to the saved size does not count as restored.
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Wide");
        options.className = QStringLiteral("RestoreWide");
        options.size = QSize(1000, 700);
        options.minSize = QSize(1000, 700);
        options.position = QPoint(300, 200);
        const xcb_window_t wide = session.x11.startTestClient(options);
        QVERIFY(wide);
        QVERIFY(!service.applyPlacement(
            WindowPlacement{QUuid::createUuid(), QStringLiteral("RestoreWide"), QString(), primary, {0, 0, 0.25, 0.25}}));
        QVERIFY(session.x11.clientGeometry(wide)->width() >= 1000);
    }
};

QTEST_MAIN(WindowSnapshotRestoreX11Test)
#include "WindowSnapshotRestoreX11Test.moc"
