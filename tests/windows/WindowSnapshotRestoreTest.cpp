// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"
#include "WindowManagerService.h"

#include "FakeAccessibility.h"
#include "FakeEventMonitors.h"
#include "FakePermissionChecking.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"

#include <QSet>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(NormalizedRect)

namespace
{
constexpr qint32 viewerPid = 50;
constexpr qint32 editorPid = 100;
constexpr quint64 notesId = 11;
constexpr quint64 reportId = 12;

//! A desktop whose applications can also refuse or empty their window list.
class ScriptedAccessibility : public FakeAccessibility
{
public:
    using FakeAccessibility::FakeAccessibility;

    QSet<qint32> windowsUnreadable;
    QSet<qint32> windowsEmpty;

    int copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value) override
    {
        if (element.kind == AXElement::Kind::application && attribute == QLatin1String("AXWindows")) {
            if (windowsUnreadable.contains(element.processIdentifier)) {
                ++reads;
                return AXError::cannotComplete;
            }
            if (windowsEmpty.contains(element.processIdentifier)) {
                ++reads;
                value = QList<AXElement>();
                return AXError::success;
            }
        }
        return FakeAccessibility::copyAttributeValue(element, attribute, value);
    }
};

/*!
 * Two displays side by side: the primary 1440 × 900 with a 25-point panel at the top (id 1),
 * and a 1280 × 1024 one to its right (id 2). Accessibility frames are measured from the
 * primary's top-left corner, so a global y is 900 − y − height.
 */
struct Desktop {
    ScriptedAccessibility ax;
    FakeScreens screens;
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    FakePermissionChecking permissions;
    WindowInteractionTracker tracker{ax, screens, monitors, scheduler};
    std::unique_ptr<WindowManagerService> service;

    Desktop()
    {
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        screens.addScreen(2, Rect(1440, 0, 1280, 1024), Rect(1440, 0, 1280, 1024));
    }

    //! Editor with "Notes" in front of "Quarterly Report".
    void addEditor()
    {
        ax.addApplication(editorPid, QStringLiteral("Editor"));
        ax.addWindow(reportId, editorPid, QStringLiteral("Quarterly Report"), Rect(100, 100, 800, 600));
        ax.addWindow(notesId, editorPid, QStringLiteral("Notes"), Rect(200, 150, 500, 400));
    }

    WindowManagerService &make()
    {
        service = std::make_unique<WindowManagerService>(permissions, tracker, [] { return 8.0; }, ax, screens, scheduler);
        ax.reads = 0;
        ax.writes.clear();
        return *service;
    }

    //! The window's frame in global coordinates.
    [[nodiscard]] Rect globalFrame(quint64 id)
    {
        return AccessibilityCoordinates::toGlobal(ax.window(id)->frame, service->primaryScreenMaxY());
    }

    //! The placement a saved layout keeps of \a snapshot: its share of its display's visible frame.
    [[nodiscard]] WindowPlacement placementOf(const WindowSnapshot &snapshot) const
    {
        for (const DisplayGeometry &display : service->currentDisplays()) {
            if (display.id == snapshot.displayID)
                return WindowPlacement{QUuid::createUuid(), snapshot.bundleIdentifier, snapshot.title, snapshot.displayID,
                                       NormalizedRect::fromFrame(snapshot.frame, display.visibleFrame)};
        }
        return {};
    }
};

WindowSnapshot snapshot(qint32 pid, qsizetype position, const QString &bundle, const QString &name, const QString &title, const Rect &frame,
                        quint32 display)
{
    return WindowSnapshot{WindowSnapshot::identifier(pid, position, title), pid, bundle, name, title, frame, display};
}

QString describe(const QList<WindowSnapshot> &snapshots)
{
    QStringList lines;
    for (const WindowSnapshot &s : snapshots) {
        lines << QStringLiteral("%1 %2 %3 (%4, %5, %6, %7) on %8")
                     .arg(s.id, s.bundleIdentifier, s.applicationName)
                     .arg(s.frame.minX())
                     .arg(s.frame.minY())
                     .arg(s.frame.width())
                     .arg(s.frame.height())
                     .arg(s.displayID);
    }
    return lines.join(u'\n');
}
} // namespace

// Listing windows for a saved layout and putting saved windows back, against a scripted desktop.
class WindowSnapshotRestoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutTrustNothingIsReadOrWritten()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.ax.trusted = false;
        auto &service = desktop.make();
        QVERIFY(service.windowSnapshots().isEmpty());
        QVERIFY(!service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("org.example.Editor"), QString(), 1, {0, 0, 1, 1}}));
        QCOMPARE(desktop.ax.reads, 0);
        QCOMPARE(desktop.ax.writeCount(), 0);
    }

    void snapshotsListEveryMovableWindowOfOrdinaryApplications()
    {
        Desktop desktop;
        desktop.addEditor();
        FakeAccessibility &ax = desktop.ax;
        // Editor's list, front to back: Notes, Quarterly Report, a sheet, a window whose frame
        // cannot be read, one whose size is of the wrong kind, one without a title on the second
        // display, one with an empty title.
        ax.addWindow(13, editorPid, QStringLiteral("Sheet"), Rect(300, 300, 200, 100), true).role = QStringLiteral("AXSheet");
        ax.addWindow(14, editorPid, QStringLiteral("Frozen"), Rect(300, 300, 200, 100), true).frameUnreadable = true;
        ax.addWindow(15, editorPid, QStringLiteral("Odd"), Rect(300, 300, 200, 100), true).overrides.insert(QStringLiteral("AXSize"),
                                                                                                           Point{1, 2});
        ax.addWindow(16, editorPid, QString(), Rect(1500, 50, 400, 300), true).title.reset();
        ax.addWindow(17, editorPid, QString(), Rect(20, 600, 300, 200), true);
        // An agent, an application without a bundle identifier and one whose list cannot be read
        // contribute nothing.
        ax.addApplication(200, QStringLiteral("Agent"), false);
        ax.addWindow(21, 200, QStringLiteral("Agent window"), Rect(0, 0, 300, 200));
        ax.addApplication(300, QStringLiteral("Anonymous")).info.bundleIdentifier.reset();
        ax.addWindow(31, 300, QStringLiteral("Anonymous window"), Rect(0, 0, 300, 200));
        ax.addApplication(400, QStringLiteral("Stuck"));
        ax.addWindow(41, 400, QStringLiteral("Stuck window"), Rect(0, 0, 300, 200));
        desktop.ax.windowsUnreadable.insert(400);
        // Started before the editor, so listed first; it has no name of its own.
        ax.addApplication(viewerPid, QStringLiteral("Viewer")).info.localizedName.reset();
        ax.addWindow(51, viewerPid, QStringLiteral("Photo"), Rect(2000, 400, 600, 400));

        auto &service = desktop.make();
        const QList<WindowSnapshot> snapshots = service.windowSnapshots();
        const QString editor = QStringLiteral("org.example.Editor");
        const QString viewer = QStringLiteral("org.example.Viewer");
        const QList<WindowSnapshot> expected = {
            snapshot(viewerPid, 0, viewer, viewer, QStringLiteral("Photo"), Rect(2000, 100, 600, 400), 2),
            snapshot(editorPid, 0, editor, QStringLiteral("Editor"), QStringLiteral("Notes"), Rect(200, 350, 500, 400), 1),
            snapshot(editorPid, 1, editor, QStringLiteral("Editor"), QStringLiteral("Quarterly Report"), Rect(100, 200, 800, 600), 1),
            snapshot(editorPid, 5, editor, QStringLiteral("Editor"), QStringLiteral("Untitled Window"), Rect(1500, 550, 400, 300), 2),
            snapshot(editorPid, 6, editor, QStringLiteral("Editor"), QString(), Rect(20, 100, 300, 200), 1),
        };
        QVERIFY2(snapshots == expected, qPrintable(describe(snapshots)));
        QCOMPARE(snapshots.at(3).id, QStringLiteral("100-5-Untitled Window"));
        QCOMPARE(snapshots.at(4).id, QStringLiteral("100-6-"));
        QCOMPARE(desktop.ax.timeouts.value(QStringLiteral("app:%1").arg(editorPid)), 0.35);
        QCOMPARE(desktop.ax.writeCount(), 0);
    }

    void displayOfEachWindow_data()
    {
        QTest::addColumn<Rect>("frame"); // accessibility coordinates
        QTest::addColumn<bool>("screens");
        QTest::addColumn<quint32>("display");
        QTest::newRow("on the primary") << Rect(100, 100, 400, 300) << true << 1u;
        QTest::newRow("on the second") << Rect(1600, 100, 400, 300) << true << 2u;
        QTest::newRow("mostly on the second") << Rect(1340, 100, 400, 300) << true << 2u;
        QTest::newRow("off to the left: nearest") << Rect(-3000, 100, 400, 300) << true << 1u;
        QTest::newRow("off to the right: nearest") << Rect(5000, 100, 400, 300) << true << 2u;
        QTest::newRow("no displays: the main display") << Rect(100, 100, 400, 300) << false << 7u;
    }

    void displayOfEachWindow()
    {
        QFETCH(Rect, frame);
        QFETCH(bool, screens);
        QFETCH(quint32, display);
        Desktop desktop;
        if (!screens)
            desktop.screens.screenList.clear();
        desktop.screens.mainDisplay = screens ? 1 : 7;
        desktop.ax.addApplication(editorPid, QStringLiteral("Editor"));
        desktop.ax.addWindow(notesId, editorPid, QStringLiteral("Notes"), frame);
        const QList<WindowSnapshot> snapshots = desktop.make().windowSnapshots();
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(snapshots.first().displayID, display);
    }

    void withoutAWindowListThereIsNothingToList()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.ax.windowListAvailable = false;
        auto &service = desktop.make();
        QVERIFY(service.windowSnapshots().isEmpty());
        QVERIFY(!service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("org.example.Editor"), QString(), 1, {0, 0, 1, 1}}));
    }

    void placementMovesTheMatchingWindow_data()
    {
        QTest::addColumn<QString>("titleHint");
        QTest::addColumn<quint32>("displayID");
        QTest::addColumn<quint32>("mainDisplay");
        QTest::addColumn<NormalizedRect>("normalized");
        QTest::addColumn<quint64>("moved");
        QTest::addColumn<Rect>("expected"); // global coordinates
        QTest::newRow("hint found in a title, any case") << "report" << 1u << 1u << NormalizedRect{0, 0, 0.5, 1} << reportId
                                                         << Rect(0, 0, 720, 875);
        QTest::newRow("hint in no title: the first window") << "Budget" << 1u << 1u << NormalizedRect{0, 0, 0.5, 1} << notesId
                                                            << Rect(0, 0, 720, 875);
        QTest::newRow("no hint: the first window") << "" << 1u << 1u << NormalizedRect{0.5, 0, 0.5, 1} << notesId << Rect(720, 0, 720, 875);
        QTest::newRow("on the second display") << "Quarterly" << 2u << 1u << NormalizedRect{0.5, 0.5, 0.5, 0.5} << reportId
                                               << Rect(2080, 512, 640, 512);
        QTest::newRow("display gone: the main display, same fractions")
            << "report" << 99u << 2u << NormalizedRect{0.25, 0.25, 0.5, 0.5} << reportId << Rect(1760, 256, 640, 512);
        QTest::newRow("display gone, no main display: the first display")
            << "report" << 99u << 0u << NormalizedRect{0.25, 0.2, 0.5, 0.4} << reportId << Rect(360, 175, 720, 350);
        QTest::newRow("display gone: clamped into the main display") << "report" << 99u << 2u << NormalizedRect{0.75, 0.125, 0.5, 0.05}
                                                                     << reportId << Rect(2080, 128, 640, 100);
        QTest::newRow("tiny and off the edge: at least 160 × 100, inside") << "report" << 1u << 1u << NormalizedRect{0.9, -0.5, 0.01, 0.01}
                                                                           << reportId << Rect(1280, 0, 160, 100);
        QTest::newRow("larger than the display: cut to it") << "report" << 1u << 1u << NormalizedRect{-0.2, 0, 1.5, 1.2} << reportId
                                                            << Rect(0, 0, 1440, 875);
    }

    void placementMovesTheMatchingWindow()
    {
        QFETCH(QString, titleHint);
        QFETCH(quint32, displayID);
        QFETCH(quint32, mainDisplay);
        QFETCH(NormalizedRect, normalized);
        QFETCH(quint64, moved);
        QFETCH(Rect, expected);
        Desktop desktop;
        desktop.screens.mainDisplay = mainDisplay;
        desktop.addEditor();
        auto &service = desktop.make();
        const Rect notes = desktop.ax.window(notesId)->frame;
        const Rect report = desktop.ax.window(reportId)->frame;
        QVERIFY(service.applyPlacement(WindowPlacement{QUuid::createUuid(), QStringLiteral("org.example.Editor"), titleHint, displayID, normalized}));
        QCOMPARE(desktop.globalFrame(moved), expected);
        QCOMPARE(desktop.ax.window(moved == notesId ? reportId : notesId)->frame, moved == notesId ? report : notes);
        // The verified write: size, position, size, taken at the first attempt.
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXSize")), 2);
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXPosition")), 1);
    }

    void placementThatCannotBeAppliedIsFalse_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("sizeWrites");
        QTest::newRow("application not running") << "not running" << 0;
        QTest::newRow("window list unreadable") << "unreadable" << 0;
        QTest::newRow("window list empty") << "empty" << 0;
        QTest::newRow("no displays") << "no displays" << 0;
        QTest::newRow("window ignores the write") << "ignores" << 4;
        QTest::newRow("write refused") << "refused" << 2;
    }

    void placementThatCannotBeAppliedIsFalse()
    {
        QFETCH(QString, scenario);
        QFETCH(int, sizeWrites);
        Desktop desktop;
        desktop.addEditor();
        QString bundle = QStringLiteral("org.example.Editor");
        if (scenario == QLatin1String("not running"))
            bundle = QStringLiteral("org.example.Missing");
        else if (scenario == QLatin1String("unreadable"))
            desktop.ax.windowsUnreadable.insert(editorPid);
        else if (scenario == QLatin1String("empty"))
            desktop.ax.windowsEmpty.insert(editorPid);
        else if (scenario == QLatin1String("no displays"))
            desktop.screens.screenList.clear();
        else if (scenario == QLatin1String("ignores"))
            desktop.ax.window(notesId)->ignoresWrites = true;
        else if (scenario == QLatin1String("refused"))
            desktop.ax.window(notesId)->writeErrors.insert(QStringLiteral("AXSize"), {AXError::failure});
        auto &service = desktop.make();
        const Rect before = desktop.ax.window(notesId)->frame;
        QVERIFY(!service.applyPlacement(WindowPlacement{QUuid::createUuid(), bundle, QStringLiteral("Notes"), 1, {0, 0, 0.5, 0.5}}));
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXSize")), sizeWrites);
        if (scenario != QLatin1String("refused"))
            QCOMPARE(desktop.ax.window(notesId)->frame, before);
        if (scenario == QLatin1String("not running"))
            QCOMPARE(desktop.ax.reads, 0);
    }

    // Here one application may run as several processes (a terminal per window): the window is
    // found in whichever of them holds it, and written through that process's application.
    void windowIsFoundAmongAllProcessesOfItsApplication()
    {
        Desktop desktop;
        desktop.ax.addApplication(300, QStringLiteral("Terminal"));
        desktop.ax.addWindow(31, 300, QStringLiteral("build"), Rect(0, 100, 400, 300));
        desktop.ax.addApplication(301, QStringLiteral("Terminal")).enhancedUserInterface = true;
        desktop.ax.addWindow(32, 301, QStringLiteral("notes"), Rect(500, 100, 400, 300));
        auto &service = desktop.make();
        const QString terminal = QStringLiteral("org.example.Terminal");

        QVERIFY(service.applyPlacement(WindowPlacement{QUuid::createUuid(), terminal, QStringLiteral("Notes"), 1, {0.5, 0, 0.5, 1}}));
        QCOMPARE(desktop.globalFrame(32), Rect(720, 0, 720, 875));
        QCOMPARE(desktop.ax.window(31)->frame, Rect(0, 100, 400, 300));
        // The owner's interface enhancement was off for the write and is on again.
        QCOMPARE(desktop.ax.writes.first().element, (AXElement{AXElement::Kind::application, 301, 0}));
        QCOMPARE(desktop.ax.application(301)->enhancedUserInterface, std::optional(true));

        // A hint no title holds falls back to the first window of the earliest process.
        QVERIFY(service.applyPlacement(WindowPlacement{QUuid::createUuid(), terminal, QStringLiteral("logs"), 1, {0, 0, 0.5, 1}}));
        QCOMPARE(desktop.globalFrame(31), Rect(0, 0, 720, 875));
        QCOMPARE(desktop.globalFrame(32), Rect(720, 0, 720, 875));
    }

    // What a saved layout keeps of the snapshots brings every window back, also when its
    // display has gone since.
    void snapshotsRestoreTheirWindows()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.ax.addApplication(viewerPid, QStringLiteral("Viewer"));
        desktop.ax.addWindow(51, viewerPid, QStringLiteral("Photo"), Rect(2000, 400, 600, 400));
        auto &service = desktop.make();
        const QList<WindowSnapshot> snapshots = service.windowSnapshots();
        QCOMPARE(snapshots.size(), 3);
        QList<WindowPlacement> placements;
        for (const WindowSnapshot &s : snapshots)
            placements.append(desktop.placementOf(s));
        for (FakeAccessibility::Window &window : desktop.ax.windows)
            window.frame = Rect(10, 40, 300, 200);

        for (const WindowPlacement &placement : std::as_const(placements))
            QVERIFY(service.applyPlacement(placement));
        // Fractions of 1440 × 875 do not come back to the exact point.
        const auto near = [](const Rect &a, const Rect &b) { return WindowManagerService::framesMatch(a, b, 1e-6); };
        QVERIFY(near(desktop.globalFrame(notesId), Rect(200, 350, 500, 400)));
        QVERIFY(near(desktop.globalFrame(reportId), Rect(100, 200, 800, 600)));
        QVERIFY(near(desktop.globalFrame(51), Rect(2000, 100, 600, 400)));

        // Without the second display the photo keeps its share of a display: the primary's.
        desktop.screens.screenList.removeLast();
        QVERIFY(service.applyPlacement(placements.at(0)));
        const NormalizedRect share = placements.at(0).normalizedFrame;
        QCOMPARE(placements.at(0).titleHint, QStringLiteral("Photo"));
        // The scripted window keeps whole sizes, so the height drops its fraction.
        QVERIFY(WindowManagerService::framesMatch(desktop.globalFrame(51), share.toFrame(Rect(0, 0, 1440, 875)), 1));
    }
};

QTEST_GUILESS_MAIN(WindowSnapshotRestoreTest)
#include "WindowSnapshotRestoreTest.moc"
