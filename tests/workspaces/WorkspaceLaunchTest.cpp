// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "MemoryLogSink.h"
#include "ScriptedWindowManager.h"
#include "WorkspaceService.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
WorkspaceEntry website(const QString &host)
{
    return {QUuid::createUuid(), WorkspaceEntryKind::website, host, QStringLiteral("https://") + host, std::nullopt};
}

// The application is named by its desktop id, the form in which a workspace saves it. The launch
// swaps in a window class before it asks the window manager.
WindowPlacement placement(const QString &desktopId, const QString &title)
{
    return {QUuid::createUuid(), desktopId, title, 1, NormalizedRect{0, 0, 0.5, 1}};
}

// Tests pass a window class that differs from the desktop id, so an assertion can tell which of
// the two reached the window manager.
WorkspaceApplication running(qint64 pid, const QString &desktopId, const QString &windowClass)
{
    WorkspaceApplication application = FakeSystemWorkspace::regular(pid, desktopId);
    application.windowClass = windowClass;
    return application;
}

// Dropping other categories lets tests compare the whole list exactly, even if other code logs
// during the launch.
QStringList messages(const QList<LogRecord> &records)
{
    QStringList texts;
    for (const LogRecord &record : records) {
        if (record.category == QLatin1String("workspaces"))
            texts.append(record.message);
    }
    return texts;
}

//! What a launch handed to its completion, and when.
struct Outcome {
    // Empty until the completion has run, which is how tests tell a pending launch from a finished
    // one.
    std::optional<WorkspaceLaunchResult> result;
    // Scheduler time, meaningful only once result is set. It equals the launch's duration where
    // the launch begins before the clock is advanced.
    Scheduler::Duration at{};
};
} // namespace

// The launch as a state machine on the manual scheduler, over scripted windows and applications.
class WorkspaceLaunchTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ModelContainer> m_container;
    // The two fakes live as long as the test object, across all test functions, so init() has to
    // clear what the previous one left in them.
    ScriptedWindowManager m_windowManager;
    FakeSystemWorkspace m_desktop;
    // Declared before the service, which is built on a reference to it, so that member destruction
    // also removes the service first.
    std::unique_ptr<ManualScheduler> m_scheduler;
    std::unique_ptr<WorkspaceService> m_service;

    // The outcome is captured by reference and must outlive the launch. A second completion fails
    // the test and leaves the first result in place, because QVERIFY2 returns from the lambda
    // only, not from the test function.
    WorkspaceService::LaunchCompletion recordInto(Outcome &outcome)
    {
        return [this, &outcome](const WorkspaceLaunchResult &result) {
            QVERIFY2(!outcome.result, "completed twice");
            outcome.result = result;
            outcome.at = m_scheduler->elapsed();
        };
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so each starts at time zero
    // with a new store and service.
    void init()
    {
        m_container = packageStore<WorkspacesPackage>(true);
        m_scheduler = std::make_unique<ManualScheduler>();
        m_windowManager.applied.clear();
        // The previous test's callback captured that test's locals by reference, so it must not
        // survive into the next one.
        m_windowManager.places = nullptr;
        m_desktop.running.clear();
        m_desktop.openedURLs.clear();
        m_service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(m_container), m_windowManager, m_desktop,
                                                       *m_scheduler);
    }

    void cleanup()
    {
        // The service goes first because it was given a reference to the scheduler.
        m_service.reset();
        m_scheduler.reset();
    }

    void anEmptyWorkspaceReturnsAtOnce()
    {
        MemoryLogSink log;
        const auto workspace = m_service->create(QStringLiteral("Secret name"), {}, {});
        QSignalSpy launching(m_service.get(), &WorkspaceService::isLaunchingChanged);
        Outcome outcome;

        m_service->launch(workspace, recordInto(outcome));

        QVERIFY(outcome.result);
        QCOMPARE(*outcome.result, WorkspaceLaunchResult());
        // Nothing may be left on the scheduler: with no entries and no windows, the launch ends
        // inside the call, without a pause or a pass.
        QCOMPARE(m_scheduler->pendingCount(), 0);
        // Two changes, on and off again, even though the launch was over before the call returned.
        QCOMPARE(launching.count(), 2);
        QVERIFY(!m_service->isLaunching());
        // The log identifies the workspace by its id in upper case without braces; the exact match
        // also proves that its name stays out of the log.
        QCOMPARE(messages(log.records()),
                 (QStringList{QStringLiteral("Launching workspace ") + workspace->id().toString(QUuid::WithoutBraces).toUpper(),
                              QStringLiteral("Workspace launch finished: 0 entries, 0 windows, 0 issues")}));
    }

    void entriesComeFirstWithAPauseAfterEach()
    {
        MemoryLogSink log;
        m_desktop.running = {running(40, QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("TavikTerm"))};
        QList<Scheduler::Duration> passes;
        // With a single saved window, one call stands for one pass, so the list holds the time of
        // each pass.
        m_windowManager.places = [&](const WindowPlacement &) {
            passes.append(m_scheduler->elapsed());
            return true;
        };
        const WindowPlacement saved = placement(QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("notes"));
        const WorkspaceEntry missing{QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Gone App"),
                                     QStringLiteral("org.tavik.Gone.desktop"), std::nullopt};
        const auto workspace = m_service->create(QStringLiteral("W"), {website(QStringLiteral("a.example")), missing,
                                                                       website(QStringLiteral("c.example"))},
                                                 {saved});
        const QDateTime updatedAt = workspace->updatedAt();
        Outcome outcome;

        m_service->launch(workspace, recordInto(outcome));
        QVERIFY(m_service->isLaunching());
        // The first entry opens inside launch() itself; only the later ones wait for the
        // scheduler.
        QCOMPARE(m_desktop.openedURLs.size(), 1);
        m_scheduler->advance(149ms);
        QCOMPARE(m_desktop.openedURLs.size(), 1);
        m_scheduler->advance(1ms);
        m_scheduler->advance(150ms);
        // The missing application took its turn at 150 ms and still cost a full pause, so the
        // second website opens at 300 ms.
        QCOMPARE(m_desktop.openedURLs.size(), 2);
        QVERIFY(passes.isEmpty());
        m_scheduler->advance(149ms);
        QVERIFY(passes.isEmpty());
        m_scheduler->advance(1ms);

        // Three entries: the first pass at 0.45 s, placing the window under its window class.
        QCOMPARE(passes, QList<Scheduler::Duration>{450ms});
        // Only the identifier may differ; id, title and frame must arrive as saved.
        WindowPlacement expected = saved;
        expected.bundleIdentifier = QStringLiteral("TavikTerm");
        QCOMPARE(m_windowManager.applied, QList<WindowPlacement>{expected});
        QVERIFY(outcome.result);
        // Two of three entries: the missing application counts as an issue, not as launched, and
        // does not stop the entry after it.
        QCOMPARE(outcome.result->launchedCount, 2);
        QCOMPARE(outcome.result->restoredWindowCount, 1);
        QCOMPARE(outcome.result->issues,
                 QStringList{QStringLiteral("Gone App: The workspace completed with an issue: Application is not installed.")});
        QVERIFY(!m_service->isLaunching());
        QCOMPARE(messages(log.records()).last(), QStringLiteral("Workspace launch finished: 2 entries, 1 windows, 1 issues"));
        // A launch writes nothing to the workspace.
        QCOMPARE(workspace->updatedAt(), updatedAt);
    }

    void aSlowApplicationIsPlacedOnALaterPass()
    {
        const auto workspace = m_service->create(
            QStringLiteral("W"), {}, {placement(QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("a")),
                                      placement(QStringLiteral("org.tavik.Editor.desktop"), QStringLiteral("b"))});
        // The editor runs at once but has no window yet; the terminal starts after 2 s, as two
        // processes of which only the second's class has the window.
        m_desktop.running = {running(50, QStringLiteral("org.tavik.Editor.desktop"), QStringLiteral("TavikEditor"))};
        int editorTries = 0;
        m_windowManager.places = [&](const WindowPlacement &given) {
            // Refuses twice and accepts the third try. With no entries the passes start at 0 s, so
            // the tries fall at 0, 0.3 and 0.6 s.
            if (given.bundleIdentifier == QLatin1String("TavikEditor"))
                return ++editorTries == 3;
            // Refusing the first process's class forces the launch to go on to the next process
            // with the same desktop id.
            return given.bundleIdentifier == QLatin1String("TavikTermSecond");
        };
        Outcome outcome;

        m_service->launch(workspace, recordInto(outcome));
        m_scheduler->advance(2s);
        // The editor was placed long ago, but one outstanding window keeps the launch open.
        QVERIFY(!outcome.result);
        m_desktop.running.append(running(51, QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("TavikTermFirst")));
        m_desktop.running.append(running(52, QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("TavikTermSecond")));
        m_scheduler->advance(1s);

        // The editor on its third pass (0.6 s); the terminal on the first pass after it ran (2.1 s).
        QVERIFY(outcome.result);
        QCOMPARE(outcome.at, Scheduler::Duration(2100ms));
        QCOMPARE(outcome.result->restoredWindowCount, 2);
        QVERIFY(outcome.result->issues.isEmpty());
        // Later passes up to 2.1 s leave a placed window alone; another try would raise this
        // count.
        QCOMPARE(editorTries, 3);
    }

    void theDeadlineSummarisesWhatWasNotPlaced_data()
    {
        QTest::addColumn<int>("unplaced");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one") << 1 << QStringLiteral("1 window position could not be restored.");
        QTest::newRow("two") << 2 << QStringLiteral("2 window positions could not be restored.");
    }

    void theDeadlineSummarisesWhatWasNotPlaced()
    {
        QFETCH(int, unplaced);
        QFETCH(QString, summary);
        // The editor runs and refuses every placement; the terminal never runs, so its placement
        // is never even tried.
        m_desktop.running = {running(50, QStringLiteral("org.tavik.Editor.desktop"), QStringLiteral("TavikEditor"))};
        QList<WindowPlacement> placements{placement(QStringLiteral("org.tavik.Editor.desktop"), QStringLiteral("a"))};
        if (unplaced == 2)
            placements.append(placement(QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("b")));
        const auto workspace = m_service->create(QStringLiteral("W"), {website(QStringLiteral("a.example"))}, placements);
        Outcome outcome;

        m_service->launch(workspace, recordInto(outcome));
        // Ten seconds after launch is still too early, since the limit runs from the first pass at
        // 0.15 s and not from the launch.
        m_scheduler->advance(10s);
        QVERIFY(!outcome.result);
        m_scheduler->advance(1s);

        // Passes from 0.15 s every 0.3 s while before 10.15 s: the last at 10.05 s, the end at 10.35 s.
        QVERIFY(outcome.result);
        QCOMPARE(outcome.at, Scheduler::Duration(10350ms));
        // (10.05 - 0.15) / 0.3 + 1 = 34 passes with one try each. The count is the same for both
        // rows, because the terminal adds no tries.
        QCOMPARE(m_windowManager.applied.size(), 34);
        QCOMPARE(outcome.result->launchedCount, 1);
        QCOMPARE(outcome.result->restoredWindowCount, 0);
        // One summary covers all unplaced windows, including the one whose application never ran.
        QCOMPARE(outcome.result->issues, QStringList{summary});
    }

    // With a pause after each entry and no windows, the longer launch ends at 0.3 s and the
    // shorter at 0.15 s.
    void theFirstOverlappingLaunchToEndClearsTheFlag()
    {
        const auto longer = m_service->create(QStringLiteral("Long"), {website(QStringLiteral("a.example")), website(QStringLiteral("b.example"))}, {});
        const auto shorter = m_service->create(QStringLiteral("Short"), {website(QStringLiteral("c.example"))}, {});
        Outcome first;
        Outcome second;

        m_service->launch(longer, recordInto(first));
        m_service->launch(shorter, recordInto(second));
        QVERIFY(m_service->isLaunching());
        m_scheduler->advance(150ms);

        // Launches are not counted: the first to end clears the flag, and nothing relies on it.
        QVERIFY(second.result);
        QVERIFY(!first.result);
        QVERIFY(!m_service->isLaunching());
        m_scheduler->advance(150ms);
        // The cleared flag does not cut the longer launch short; it still opens both entries and
        // completes.
        QVERIFY(first.result);
        QCOMPARE(first.result->launchedCount, 2);
    }
};

// A core application is enough, as windows and desktop are fakes. The moc include that follows is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(WorkspaceLaunchTest)
#include "WorkspaceLaunchTest.moc"
