// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"
#include "MemoryLogSink.h"
#include "TavikError.h"
#include "WindowActionQueue.h"

#include <QSignalSpy>
#include <QTest>

namespace
{
// Runs a WindowActionQueue against a scheduler driven by hand and callbacks that record, so a test
// decides when queued work happens and then reads back what was performed and shown. An accepted
// request shows a banner at once and leaves the work to the scheduler; runPending() then has the
// queue perform the newest action, report its outcome and go idle. The cases cover requests that
// are collapsed, refused, failing, superseded during a run, or still pending when the queue is
// destroyed. Shown keeps each message with the callback it came through, so banners and notices
// compare as one ordered list.
struct Shown {
    QString where;
    QString message;
    AppBanner::Style style;
    bool operator==(const Shown &) const = default;
};

struct Fixture {
    ManualScheduler scheduler;
    // Asked through a callback, so a test can switch the module off after the queue has been
    // built.
    bool running = true;
    QList<WindowAction> performed;
    // Plays the part of the window snapping. The queue's callback looks it up on each call, so a
    // test may replace it after construction, with a function that returns another result or
    // throws.
    std::function<WindowSnapResult(WindowAction)> outcome = [](WindowAction) {
        return WindowSnapResult{QStringLiteral("Files"), QStringLiteral("Report"), WindowSnapResult::Outcome::moved};
    };
    QList<Shown> shown;
    // Declared last because members are initialised in order and the callbacks use the ones above;
    // destruction in reverse order also ends the queue first. The callbacks capture this, so a
    // Fixture must stay at one address.
    WindowActionQueue queue{scheduler,
                            {[this] { return running; },
                             [this](WindowAction action) {
                                 // Recorded before outcome runs, so an action that throws still
                                 // appears in the list, and one requested from inside it comes
                                 // after it.
                                 performed << action;
                                 return outcome(action);
                             },
                             [this](const QString &message, AppBanner::Style style) { shown.append({"banner", message, style}); },
                             [this](const QString &message, AppBanner::Style style) { shown.append({"notice", message, style}); }}};
};
} // namespace

class WindowActionQueueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("com.zelmor.Tavik.*.debug=true")); }

    void rapidRequestsCollapseToTheNewest()
    {
        Fixture f;
        MemoryLogSink log;
        f.queue.performWindowAction(WindowAction::leftHalf);
        f.queue.performWindowAction(WindowAction::rightHalf);
        f.queue.performWindowAction(WindowAction::maximize);
        // A pending queue holds just the newest action: maximize has overwritten leftHalf and
        // rightHalf. A default WindowSnapQueue is the idle state.
        QCOMPARE(f.queue.snapQueue(), (WindowSnapQueue{true, WindowAction::maximize}));
        QVERIFY(f.performed.isEmpty());

        f.scheduler.runPending();
        QCOMPARE(f.performed, QList<WindowAction>{WindowAction::maximize});
        // Built from the same result the default outcome returns, so this test pins where the text
        // goes and in what order; outcomes_data() spells out wording.
        const QString notice = WindowSnapResult{QStringLiteral("Files"), QStringLiteral("Report"), WindowSnapResult::Outcome::moved}
                                   .noticeMessage(WindowAction::maximize);
        QCOMPARE(f.shown, (QList<Shown>{{"banner", "Snapping Left Half…", AppBanner::Style::information},
                                        {"banner", "Snapping Right Half…", AppBanner::Style::information},
                                        {"banner", "Snapping Maximize…", AppBanner::Style::information},
                                        {"banner", notice, AppBanner::Style::success},
                                        {"notice", notice, AppBanner::Style::success}}));
        // The two requests that were overwritten leave no record, only the performed one does.
        QCOMPARE(log.records().size(), 1);
        QCOMPARE(log.records().first().message, QStringLiteral("Performed maximize on Files"));
        QCOMPARE(f.queue.snapQueue(), WindowSnapQueue{});
    }

    void requestAfterTheDrainStartsANewTask()
    {
        Fixture f;
        f.queue.performWindowAction(WindowAction::center);
        f.scheduler.runPending();
        // If the queue still believed a task was outstanding after the drain, undo would be stored
        // but never run.
        f.queue.performWindowAction(WindowAction::undo);
        QCOMPARE(f.queue.snapQueue(), (WindowSnapQueue{true, WindowAction::undo}));
        f.scheduler.runPending();
        QCOMPARE(f.performed, (QList<WindowAction>{WindowAction::center, WindowAction::undo}));
        QCOMPARE(f.queue.snapQueue(), WindowSnapQueue{});
    }

    void requestWhileTheModuleIsOff()
    {
        Fixture f;
        f.running = false;
        // Attached before the request, so even a change that was undone at once would be counted.
        QSignalSpy changes(&f.queue, &WindowActionQueue::snapQueueChanged);
        f.queue.performWindowAction(WindowAction::leftHalf);
        f.scheduler.runPending();
        const QString message = QStringLiteral("Enable Window Management in Settings to use this action.");
        // The error goes to both callbacks and no "Snapping" banner comes before it, since a
        // refused request never enters the queue.
        QCOMPARE(f.shown, (QList<Shown>{{"banner", message, AppBanner::Style::error}, {"notice", message, AppBanner::Style::error}}));
        QVERIFY(f.performed.isEmpty());
        QCOMPARE(changes.count(), 0);
    }

    void outcomes_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("logged");
        // A window already in place counts as a success and is still logged as performed.
        QTest::newRow("already there") << false << "Already Left Half · Files · Report" << int(AppBanner::Style::success)
                                       << "Performed leftHalf on Files";
        QTest::newRow("full screen") << true << "Exit full screen before moving or resizing this window." << int(AppBanner::Style::error)
                                     << "Window action leftHalf failed: Exit full screen before moving or resizing this window.";
    }

    void outcomes()
    {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        QFETCH(int, style);
        QFETCH(QString, logged);
        Fixture f;
        MemoryLogSink log;
        // The return type is spelled out because it cannot be deduced from the braced return
        // below.
        f.outcome = [fails](WindowAction) -> WindowSnapResult {
            if (fails)
                throw TavikError::fullScreenWindow();
            return {QStringLiteral("Files"), QStringLiteral("Report"), WindowSnapResult::Outcome::alreadyAtTarget};
        };
        f.queue.performWindowAction(WindowAction::leftHalf);
        f.scheduler.runPending();
        // mid(1) drops the "Snapping Left Half…" banner shown at request time, leaving the banner
        // and notice of the outcome.
        QCOMPARE(f.shown.mid(1), (QList<Shown>{{"banner", message, AppBanner::Style(style)}, {"notice", message, AppBanner::Style(style)}}));
        QCOMPARE(log.records().last().message, logged);
        // A thrown error must leave the queue idle too, or later requests would be stuck behind
        // it.
        QCOMPARE(f.queue.snapQueue(), WindowSnapQueue{});
    }

    void newerRequestDuringAnActionHidesItsOutcome()
    {
        Fixture f;
        // A request arriving while an action runs (a handler re-entering the loop) supersedes it.
        f.outcome = [&f](WindowAction action) -> WindowSnapResult {
            if (action == WindowAction::leftHalf) {
                // Runs inside the perform callback, so the queue takes this request while leftHalf
                // is still unfinished.
                f.queue.performWindowAction(WindowAction::rightHalf);
                throw TavikError::snapDidNotApply();
            }
            // The empty second string drops out of the text with its separator, giving "Right Half
            // · Files".
            return {QStringLiteral("Files"), QString(), WindowSnapResult::Outcome::moved};
        };
        f.queue.performWindowAction(WindowAction::leftHalf);
        f.scheduler.runPending();
        // A single runPending() covers both: the queue goes on to the newer action after the first
        // one has thrown.
        QCOMPARE(f.performed, (QList<WindowAction>{WindowAction::leftHalf, WindowAction::rightHalf}));
        QStringList messages;
        for (const Shown &s : std::as_const(f.shown))
            messages << s.where + ": " + s.message;
        // The error of leftHalf is absent, because by the time it was thrown rightHalf was already
        // waiting.
        QCOMPARE(messages, QStringList({"banner: Snapping Left Half…", "banner: Snapping Right Half…", "banner: Right Half · Files",
                                        "notice: Right Half · Files"}));
        QCOMPARE(f.queue.snapQueue(), WindowSnapQueue{});
    }

    void queueGoneBeforeTheTaskRuns()
    {
        ManualScheduler scheduler;
        QList<WindowAction> performed;
        const auto ignore = [](const QString &, AppBanner::Style) {};
        {
            // Built without Fixture because the queue has to die before the scheduler and the list
            // it writes to. The pending task outlives it and must then do nothing.
            WindowActionQueue queue(scheduler, {[] { return true; },
                                                [&performed](WindowAction action) {
                                                    performed << action;
                                                    return WindowSnapResult{};
                                                },
                                                ignore, ignore});
            queue.performWindowAction(WindowAction::center);
        }
        scheduler.runPending();
        QVERIFY(performed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(WindowActionQueueTest)
#include "WindowActionQueueTest.moc"
