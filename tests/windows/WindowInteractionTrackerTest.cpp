// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowInteractionTracker.h"

#include "FakeAccessibility.h"
#include "FakeEventMonitors.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"

#include <QTest>

using Hit = WindowInteractionTracker::Hit;
using Record = WindowInteractionTracker::InteractionRecord;
using Snapshot = WindowInteractionTracker::CGWindowSnapshot;
using WindowTargetSelection::AXCandidate;

// Exercises the remembered-window logic without a real desktop. The hit test runs on hand-made
// window lists, the search for a recorded window runs on hand-made candidate pairs, and the click
// path runs through fakes. In the click path a fake press reaches the tracker, which queues a
// task, and the record changes when the test runs the manual scheduler. List bounds count down
// from the top of the screen while pointer positions and records count up from the bottom, so
// expected frames are flipped about screenTop. Each test builds its own Rig, so no record or
// queued task carries over.
Q_DECLARE_METATYPE(Point)
Q_DECLARE_METATYPE(QList<WindowListEntry>)

namespace
{
// Must equal the height of the display that Rig adds, because the click tests flip list bounds
// against that display while hitTest() is given this constant.
constexpr double screenTop = 900;

//! A list entry; bounds in top-left coordinates. (100, 100, 400, 300) is global (100, 500, 400, 300).
WindowListEntry entry(qint64 pid, qint64 number, const Rect &bounds = Rect(100, 100, 400, 300),
                      std::optional<QString> name = QStringLiteral("Doc"), std::optional<double> alpha = std::nullopt)
{
    // The leading 0 is the layer. An entry made with the defaults qualifies for the hit test, so
    // each row changes just the property it is about.
    return WindowListEntry{0, pid, bounds, number, name, alpha, std::nullopt};
}

// The fakes are declared ahead of the tracker because its initialiser uses them, and because
// members are destroyed in reverse order the tracker goes first.
struct Rig {
    FakeAccessibility ax;
    FakeScreens screens;
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    WindowInteractionTracker tracker{ax, screens, monitors, scheduler};

    Rig() { screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875)); }
};

AXElement element(quint64 id)
{
    // The 7 is the process number that the records and the recordedWindow() calls below also use.
    return AXElement{AXElement::Kind::window, 7, id};
}
} // namespace

// The remembered window: the hit test, finding it again, and the click monitor's life cycle.
class WindowInteractionTrackerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitTest_data()
    {
        QTest::addColumn<QList<WindowListEntry>>("list");
        QTest::addColumn<Point>("point");
        QTest::addColumn<int>("expected"); // index of the hit entry, -1 for none

        // In global coordinates the default entry covers x from 100 to 500 and y from 500 to 800,
        // so this point is well inside it.
        const Point inside{150, 650};
        WindowListEntry dock = entry(2, 50);
        dock.layer = 20;
        WindowListEntry noLayer = entry(2, 51);
        noLayer.layer.reset();
        WindowListEntry noPid = entry(2, 52);
        noPid.ownerPID.reset();
        WindowListEntry noBounds = entry(2, 53);
        noBounds.bounds.reset();

        // The first four entries each fail for one reason: layer 20 instead of 0, no layer, no
        // owner or no bounds. All must be passed over before the window at index 4 is hit, and a
        // missing value must not count as a match.
        QTest::newRow("desktop or panel only") << QList<WindowListEntry>{dock, noLayer, noPid, noBounds, entry(3, 1)} << inside << 4;
        QTest::newRow("nothing under the pointer") << QList<WindowListEntry>{entry(3, 1)} << Point{50, 50} << -1;
        QTest::newRow("front one of two overlapping") << QList<WindowListEntry>{entry(3, 1), entry(4, 2)} << inside << 0;
        // A title of nothing but white space disqualifies a window, yet an empty or absent title
        // does not, as the two rows after this one show.
        QTest::newRow("blank title looked through")
            << QList<WindowListEntry>{entry(3, 1, Rect(100, 100, 400, 300), QStringLiteral(" \n ")), entry(4, 2)} << inside << 1;
        QTest::newRow("empty title") << QList<WindowListEntry>{entry(3, 1, Rect(100, 100, 400, 300), QString())} << inside << 0;
        QTest::newRow("no title") << QList<WindowListEntry>{entry(3, 1, Rect(100, 100, 400, 300), std::nullopt)} << inside << 0;
        // The limit itself is still too faint: 0.1 falls through to the window behind, while 0.11
        // in the next row is hit.
        QTest::newRow("alpha exactly 0.1") << QList<WindowListEntry>{entry(3, 1, Rect(100, 100, 400, 300), QStringLiteral("Doc"), 0.1), entry(4, 2)}
                                           << inside << 1;
        QTest::newRow("alpha above 0.1") << QList<WindowListEntry>{entry(3, 1, Rect(100, 100, 400, 300), QStringLiteral("Doc"), 0.11)} << inside
                                         << 0;
        // Flipped, the bounds start at y = 900 - 200 - 60 = 640 and end at 700, so the point lies
        // inside. The size is the smallest that counts: the next row is half a point narrower at
        // the same place and gives no hit.
        QTest::newRow("80 x 60") << QList<WindowListEntry>{entry(3, 1, Rect(140, 200, 80, 60))} << Point{150, 650} << 0;
        QTest::newRow("79.5 wide") << QList<WindowListEntry>{entry(3, 1, Rect(140, 200, 79.5, 60))} << Point{150, 650} << -1;
        // Edges are half-open: the lower x and y belong to the window and the upper ones do not,
        // so 100 hits and 500 misses across, and 500 hits and 800 misses upwards.
        QTest::newRow("left edge is inside") << QList<WindowListEntry>{entry(3, 1)} << Point{100, 650} << 0;
        QTest::newRow("right edge is outside") << QList<WindowListEntry>{entry(3, 1)} << Point{500, 650} << -1;
        QTest::newRow("bottom edge is inside") << QList<WindowListEntry>{entry(3, 1)} << Point{150, 500} << 0;
        QTest::newRow("top edge is outside") << QList<WindowListEntry>{entry(3, 1)} << Point{150, 800} << -1;
        // Window numbers have to be positive; both 0 and -5 are refused, which leaves nothing to
        // hit.
        QTest::newRow("window number 0") << QList<WindowListEntry>{entry(3, 0), entry(4, -5)} << inside << -1;
        // Process 99 is the one hitTest() passes as ignored.
        QTest::newRow("ignored process looked through") << QList<WindowListEntry>{entry(99, 1), entry(4, 2)} << inside << 1;
    }

    void hitTest()
    {
        QFETCH(QList<WindowListEntry>, list);
        QFETCH(Point, point);
        QFETCH(int, expected);
        Rig rig;
        const auto hit = rig.tracker.hitTest(point, {99}, list, screenTop);
        if (expected < 0) {
            QCOMPARE(hit, std::nullopt);
            return;
        }
        const WindowListEntry &e = list.at(expected);
        const Rect b = *e.bounds;
        // The expected frame is flipped here by hand: top-left y 100 with height 300 becomes 900 -
        // 100 - 300 = 500. A missing title is reported as an empty string.
        QCOMPARE(hit, (Hit{qint32(*e.ownerPID), *e.number, Rect(b.minX(), screenTop - b.minY() - b.height(), b.width(), b.height()),
                           e.name.value_or(QString())}));
    }

    void recordedWindowByFrame_data()
    {
        QTest::addColumn<Rect>("candidateFrame");
        QTest::addColumn<bool>("found");
        // The tolerance holds for each value by itself and includes 8. This frame is 32 points off
        // in total and still matches, while the next one is refused for a single difference of
        // 8.5.
        QTest::newRow("8 points off in all four") << Rect(108, 208, 808, 608) << true;
        QTest::newRow("8.5 points off in one") << Rect(100, 200, 808.5, 600) << false;
    }

    void recordedWindowByFrame()
    {
        QFETCH(Rect, candidateFrame);
        QFETCH(bool, found);
        Rig rig;
        // Window number 0: straight to the frame path.
        rig.tracker.setLastInteraction(Record{7, 0, Rect(100, 200, 800, 600), QStringLiteral("Doc"), {}});
        const WindowInteractionTracker::CandidatePairs pairs{
            {element(1), AXCandidate{QStringLiteral("Doc"), Rect(100, 200, 800, 600), false}}, // matching, but not a window
            {element(2), AXCandidate{QStringLiteral("Doc"), candidateFrame, true}},
        };
        // The first pair has the exact title and frame, so returning it would mean the window flag
        // was not looked at.
        QCOMPARE(rig.tracker.recordedWindow(7, pairs, {}), found ? std::optional(element(2)) : std::nullopt);
    }

    void recordedWindowByNumber()
    {
        Rig rig;
        // The title and frame here fit neither candidate, so only the window number 42 can lead to
        // a result.
        rig.tracker.setLastInteraction(Record{7, 42, Rect(0, 0, 10, 10), QStringLiteral("Old"), {}});
        const WindowInteractionTracker::CandidatePairs pairs{
            {element(1), AXCandidate{QStringLiteral("Other"), Rect(300, 300, 400, 300), true}},
            {element(2), AXCandidate{QStringLiteral("Report"), Rect(303, 300, 403, 300), true}},
        };
        // The list entry with the number is matched by title, not by nearest frame.
        const QList<Snapshot> snapshots{{41, QStringLiteral("Other"), Rect(0, 0, 100, 100), 0},
                                        {42, QStringLiteral("Report"), Rect(300, 300, 400, 300), 1},
                                        {42, QStringLiteral("Other"), Rect(300, 300, 400, 300), 2}};
        // The first snapshot numbered 42 is titled "Report", which picks element 2 even though
        // element 1 has exactly the listed frame. Using the second snapshot with that number would
        // have picked element 1.
        QCOMPARE(rig.tracker.recordedWindow(7, pairs, snapshots), std::optional(element(2)));
        // Another process, or no windows: nothing.
        QCOMPARE(rig.tracker.recordedWindow(8, pairs, snapshots), std::nullopt);
        QCOMPARE(rig.tracker.recordedWindow(7, {}, snapshots), std::nullopt);
    }

    void clicksReplaceTheRecordLater()
    {
        Rig rig;
        rig.ax.addWindow(5, 300, QStringLiteral("Front"), Rect(100, 100, 400, 300));
        rig.ax.addWindow(6, 99, QStringLiteral("Own"), Rect(120, 120, 200, 200)); // in front, ignored
        rig.screens.mouse = Point{150, 650};
        rig.tracker.start({99});
        rig.monitors.click();
        // The click handler only queues the work; the record is still empty until the scheduler
        // runs.
        QVERIFY(!rig.tracker.lastInteraction());
        rig.scheduler.runPending();
        const auto record = rig.tracker.lastInteraction();
        QVERIFY(record);
        QCOMPARE(record->processIdentifier, 300);
        QCOMPARE(record->windowNumber, 5);
        // The listed y of 100 is stored flipped, 900 - 100 - 300 = 500.
        QCOMPARE(record->frame, Rect(100, 500, 400, 300));

        // A click where nothing qualifies keeps it.
        rig.screens.mouse = Point{1000, 50};
        rig.monitors.click();
        rig.scheduler.runPending();
        QCOMPARE(rig.tracker.lastInteraction(), record);
    }

    void aClickOnOurOwnWindowKeepsTheRecord()
    {
        Rig rig;
        // Another application's window lies under the pointer, beneath one of ours.
        rig.ax.addWindow(5, 300, QStringLiteral("Beneath"), Rect(100, 100, 400, 300));
        rig.screens.mouse = Point{150, 650};
        rig.tracker.start({99});
        const Record earlier{4, 8, Rect(0, 0, 100, 100), QStringLiteral("Earlier"), QDateTime::currentDateTime()};
        rig.tracker.setLastInteraction(earlier);
        rig.monitors.click(true);
        // A press on one of our windows must not even queue a hit test, since that would look
        // through our ignored window and record the one beneath.
        QCOMPARE(rig.scheduler.pendingCount(), 0);
        rig.scheduler.runPending();
        QCOMPARE(rig.tracker.lastInteraction(), std::optional(earlier));
    }

    void startAndStop()
    {
        Rig rig;
        rig.tracker.start({});
        rig.tracker.start({});
        // A second start() adds no second monitor; otherwise each click would be handled twice.
        QCOMPARE(rig.monitors.leftMouseDown.size(), size_t(1));
        rig.tracker.setLastInteraction(Record{1, 2, Rect(0, 0, 100, 100), QString(), {}});
        rig.tracker.stop();
        rig.tracker.stop();
        // stop() removes the monitor and may be repeated, but the record survives it.
        QVERIFY(rig.monitors.leftMouseDown.empty());
        QVERIFY(rig.tracker.lastInteraction());

        // A click task that outlives the tracker does nothing.
        auto tracker = std::make_unique<WindowInteractionTracker>(rig.ax, rig.screens, rig.monitors, rig.scheduler);
        tracker->start({});
        rig.monitors.click();
        // The task queued by the click is still pending when its tracker is destroyed, so running
        // it must not touch the tracker.
        tracker.reset();
        rig.scheduler.runPending();
    }

    void screenTopWithoutScreensIsZero()
    {
        Rig rig;
        rig.screens.screenList.clear();
        QCOMPARE(rig.tracker.primaryScreenMaxY(), 0.0);
    }
};

// No widget or window is created here, so the test needs no graphical application object.
QTEST_GUILESS_MAIN(WindowInteractionTrackerTest)
#include "WindowInteractionTrackerTest.moc"
