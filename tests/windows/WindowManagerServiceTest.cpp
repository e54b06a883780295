// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerService.h"

#include "FakeAccessibility.h"
#include "FakeEventMonitors.h"
#include "FakePermissionChecking.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"
#include "TavikError.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <ranges>

// Runs window actions against a scripted desktop and checks the resulting frames, the
// accessibility writes and the errors. A test sets up applications, windows and displays in a
// Desktop, calls make() to start the service, and then calls perform(), or failure() when it
// expects an error. The fakes count reads and log writes in order, so the tests can also check
// retries, rollbacks and actions that must write nothing. Order matters: the service takes note of
// the front application as it starts, so what is in front before make() affects later fallbacks.
// Window frames use top-left coordinates, while displays, the pointer and the tracker's records
// use bottom-left ones.
Q_DECLARE_METATYPE(TavikError)
Q_DECLARE_METATYPE(std::optional<TavikError>)
Q_DECLARE_METATYPE(Size)
Q_DECLARE_METATYPE(Point)

namespace
{
constexpr qint32 editorPid = 100;
constexpr quint64 reportId = 11;
// Accessibility coordinates (top-left origin); on a 900-point-high primary display this is the
// global frame (100, 200, 800, 600).
const Rect reportFrame(100, 100, 800, 600);

// The real process number, because the service has to recognise windows and activations of this
// application as its own.
qint32 ownPid()
{
    return qint32(QCoreApplication::applicationPid());
}

//! A desktop with one 1440 × 900 display (a 25-point panel at the top) and the window manager on it.
struct Desktop {
    // Declaration order matters: the tracker is built from the fakes above it, and the service,
    // which uses both, comes last so that it is destroyed first.
    FakeAccessibility ax;
    FakeScreens screens;
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    FakePermissionChecking permissions;
    WindowInteractionTracker tracker{ax, screens, monitors, scheduler};
    // Read through the lambda in make(), so a test may change it after the service exists.
    double gap = 8;
    std::unique_ptr<WindowManagerService> service;

    Desktop()
    {
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        // The pointer rests on the first display, which matters for display moves made from this
        // application.
        screens.mouse = Point{700, 450};
    }

    //! Editor in front with its window "Report" focused.
    FakeAccessibility::Window &addEditor()
    {
        // Returns the window so that a test can adjust its role, state or behaviour before make()
        // starts the service.
        ax.addApplication(editorPid, QStringLiteral("Editor")).focusedWindow = reportId;
        ax.frontmost = editorPid;
        return ax.addWindow(reportId, editorPid, QStringLiteral("Report"), reportFrame);
    }

    // Directly to the right of the first display, covering x from 1440 to 2720, and without a
    // panel, so its visible frame is the whole display.
    void addSecondDisplay() { screens.addScreen(2, Rect(1440, 0, 1280, 1024), Rect(1440, 0, 1280, 1024)); }

    WindowManagerService &make()
    {
        // Creating the service may itself read from the desktop. The counters are cleared
        // afterwards so that the tests count only what their actions do.
        service = std::make_unique<WindowManagerService>(permissions, tracker, [this] { return gap; }, ax, screens, scheduler);
        ax.reads = 0;
        ax.writes.clear();
        return *service;
    }

    [[nodiscard]] Rect frameOf(quint64 id) { return ax.window(id)->frame; }

    //! The error \a action fails with; the test fails when it succeeds.
    std::optional<TavikError> failure(WindowAction action)
    {
        // A successful action gives nullopt, which the caller has to check for. Only TavikError is
        // caught; another exception would leave the helper. The service must have been created
        // with make() first.
        try {
            service->perform(action);
        } catch (const TavikError &error) {
            return error;
        }
        return std::nullopt;
    }
};

QString messageOf(const std::optional<TavikError> &error)
{
    // Gives a missing error its own text, so that an action which wrongly succeeds shows up in the
    // comparison output.
    return error ? error->message() : QStringLiteral("(no error)");
}
} // namespace

// The window manager against a scripted desktop: resolution, writes, read-back, undo and restore.
class WindowManagerServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutTrustNothingIsLookedUp()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.ax.trusted = false;
        desktop.make();
        // Goes through the table of cases rather than a written list, so an action added to that
        // table is covered as well.
        for (const WindowAction action : RawEnumTraits<WindowAction>::cases | std::views::keys) {
            const auto error = desktop.failure(action);
            QVERIFY(error);
            QCOMPARE(error->errorCase(), TavikError::Case::accessibilityPermissionRequired);
        }
        // Permission is checked before anything else: no attribute is read or written, and the
        // permission object is not called either.
        QCOMPARE(desktop.ax.reads, 0);
        QCOMPARE(desktop.ax.writeCount(), 0);
        QCOMPARE(desktop.permissions.calls, 0);
    }

    void targetFailures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<TavikError>("expected");
        // This scenario has no branch in the test body, so the desktop simply stays empty.
        QTest::newRow("nothing in front, nothing listed") << "no application" << TavikError::noFocusedApplication();
        // An application in front without a window gives a different error from having no
        // application at all.
        QTest::newRow("application without windows") << "no window" << TavikError::noFocusedWindow();
        // The sheet is the focused window here but is not an acceptable target, and there is no
        // other window to fall back on.
        QTest::newRow("only a sheet") << "only a sheet" << TavikError::noFocusedWindow();
        QTest::newRow("full screen") << "full screen" << TavikError::fullScreenWindow();
        QTest::newRow("frame cannot be read") << "unreadable" << TavikError::unsupportedWindow();
    }

    void targetFailures()
    {
        QFETCH(QString, scenario);
        QFETCH(TavikError, expected);
        Desktop desktop;
        if (scenario == QLatin1String("no window")) {
            desktop.ax.addApplication(editorPid, QStringLiteral("Editor"));
            desktop.ax.frontmost = editorPid;
        } else if (scenario == QLatin1String("only a sheet")) {
            desktop.addEditor().role = QStringLiteral("AXSheet");
        } else if (scenario == QLatin1String("full screen")) {
            desktop.addEditor().fullScreen = true;
        } else if (scenario == QLatin1String("unreadable")) {
            desktop.addEditor().frameUnreadable = true;
        }
        desktop.make();
        QCOMPARE(desktop.failure(WindowAction::leftHalf), std::optional(expected));
        // Counted for each attribute that changes geometry, so the test proves the window was
        // neither resized nor moved before the error.
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXSize")), 0);
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXPosition")), 0);
    }

    void snapsTheFocusedWindow()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        // The width is (1440 - 2 × 8 - 8) / 2 = 708 and the height 875 - 2 × 8 = 859. The global
        // bottom edge of 8 turns into a top-left y of 900 - 8 - 859 = 33.
        const WindowSnapResult result = service.perform(WindowAction::leftHalf);
        // The visible frame inset by the 8-point gap, halved with a gap between the halves:
        // global (8, 8, 708, 859), written as position (8, 33).
        QCOMPARE(desktop.frameOf(reportId), Rect(8, 33, 708, 859));
        QCOMPARE(result, (WindowSnapResult{QStringLiteral("Editor"), QStringLiteral("Report"), WindowSnapResult::Outcome::moved}));
        QCOMPARE(result.noticeMessage(WindowAction::leftHalf), QStringLiteral("Left Half · Editor · Report"));
        // Size, position, size again; every element written to has the short time-out.
        QCOMPARE(desktop.ax.writes.size(), 3);
        QCOMPARE(desktop.ax.writes.at(0).attribute, QStringLiteral("AXSize"));
        QCOMPARE(desktop.ax.writes.at(1).attribute, QStringLiteral("AXPosition"));
        QCOMPARE(desktop.ax.writes.at(2).attribute, QStringLiteral("AXSize"));
        QCOMPARE(desktop.ax.timeouts.value(QStringLiteral("window:%1").arg(reportId)), 0.2);
        QCOMPARE(desktop.ax.timeouts.value(QStringLiteral("app:%1").arg(editorPid)), 0.2);
    }

    void gapIsReadAtEachAction()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        // Set after the service exists; had the gap been copied at creation, the window would land
        // at x = 8 + 708 + 8 = 724 instead of 720. The y of 25 is the height of the panel.
        desktop.gap = 0;
        service.perform(WindowAction::rightHalf);
        QCOMPARE(desktop.frameOf(reportId), Rect(720, 25, 720, 875));
    }

    void focusedSheetGivesWayToTheFirstWindow()
    {
        Desktop desktop;
        // The sheet stays the focused window, so the service has to reject it and search the other
        // windows of the same application.
        desktop.addEditor().role = QStringLiteral("AXSheet");
        desktop.ax.addWindow(12, editorPid, QStringLiteral("Notes"), Rect(300, 300, 400, 300), true);
        desktop.make().perform(WindowAction::maximize);
        // Maximise fills the whole visible frame: the 8-point gap applies to halves but not here.
        QCOMPARE(desktop.frameOf(12), Rect(0, 25, 1440, 875));
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
    }

    void minimisedWindowIsShownAndMoved()
    {
        Desktop desktop;
        desktop.addEditor().minimized = true;
        desktop.make().perform(WindowAction::maximize);
        // Moving the window alone is not enough: it must also stop being minimised, or the result
        // would not be seen.
        QVERIFY(!desktop.ax.window(reportId)->minimized);
        QCOMPARE(desktop.frameOf(reportId), Rect(0, 25, 1440, 875));
    }

    void withinToleranceNothingIsWritten_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("written");
        // The limit includes 4 itself. With the target at x = 8, a window at x = 12 counts as in
        // place, while one at 12.5 is moved.
        QTest::newRow("4 points") << 4.0 << false;
        QTest::newRow("4.5 points") << 4.5 << true;
    }

    void withinToleranceNothingIsWritten()
    {
        QFETCH(double, offset);
        QFETCH(bool, written);
        Desktop desktop;
        desktop.addEditor().frame = Rect(8 + offset, 33, 708, 859);
        const WindowSnapResult result = desktop.make().perform(WindowAction::leftHalf);
        QCOMPARE(result.outcome, written ? WindowSnapResult::Outcome::moved : WindowSnapResult::Outcome::alreadyAtTarget);
        // Being in place must mean no write whatsoever, not merely a write of the same frame.
        QCOMPARE(desktop.ax.writeCount() > 0, written);
        if (!written)
            QCOMPARE(result.noticeMessage(WindowAction::leftHalf), QStringLiteral("Already Left Half · Editor · Report"));
    }

    void snapThatDoesNotTakeIsTriedTwice_data()
    {
        QTest::addColumn<bool>("ignoresWrites");
        QTest::addColumn<Size>("minimumSize");
        QTest::newRow("ignores every write") << true << Size{0, 0};
        // The left half is 708 wide but this window cannot go below 1000, so the writes succeed
        // and the frame read back is still wrong.
        QTest::newRow("minimum size larger than the half") << false << Size{1000, 400};
    }

    void snapThatDoesNotTakeIsTriedTwice()
    {
        QFETCH(bool, ignoresWrites);
        QFETCH(Size, minimumSize);
        Desktop desktop;
        auto &window = desktop.addEditor();
        window.ignoresWrites = ignoresWrites;
        window.minimumSize = minimumSize;
        desktop.make();
        QCOMPARE(desktop.failure(WindowAction::leftHalf), std::optional(TavikError::snapDidNotApply()));
        // One attempt writes size, position and size, so two attempts make four size writes and
        // two position writes. The counts are checked before the next line, because the action
        // there writes again.
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXSize")), 4);
        QCOMPARE(desktop.ax.writeCount(QStringLiteral("AXPosition")), 2);
        QCOMPARE(messageOf(desktop.failure(WindowAction::leftHalf)), QStringLiteral("That window ignored the snap. Click it, then try again."));
    }

    // Terminals size in character cells: within one cell of the target counts as taken.
    void sizeStepsLandWithinOneStep()
    {
        Desktop desktop;
        desktop.addEditor().increment = Size{10, 20};
        const WindowSnapResult result = desktop.make().perform(WindowAction::leftHalf);
        QCOMPARE(result.outcome, WindowSnapResult::Outcome::moved);
        // The target of 708 × 859 is cut down to whole steps: 700 is 70 steps of 10 and 840 is 42
        // steps of 20. The height is 19 points short, far beyond the usual 4, but less than one
        // step.
        QCOMPARE(desktop.frameOf(reportId), Rect(8, 33, 700, 840));
        // One attempt of three writes; a retry could not bring the window any closer.
        QCOMPARE(desktop.ax.writeCount(), 3);
    }

    void accessibilityCodesAreReported_data()
    {
        QTest::addColumn<QString>("attribute");
        // The codes are handed out in order to successive writes of the attribute. With one code
        // in the list only the first write fails, which is why the second size write in the
        // message reads 0.
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("message");
        QTest::newRow("first size write") << "AXSize" << QList<int>{AXError::failure}
                                          << "The window manager could not update the window: Accessibility returned -25200/0/0.";
        QTest::newRow("position write") << "AXPosition" << QList<int>{AXError::cannotComplete}
                                        << "The window manager could not update the window: Accessibility returned 0/-25204/0.";
    }

    void accessibilityCodesAreReported()
    {
        QFETCH(QString, attribute);
        QFETCH(QList<int>, codes);
        QFETCH(QString, message);
        Desktop desktop;
        desktop.addEditor().writeErrors.insert(attribute, codes);
        desktop.make();
        QCOMPARE(messageOf(desktop.failure(WindowAction::leftHalf)), message);
        // All three writes are made; the failure ends the action without a retry.
        QCOMPARE(desktop.ax.writeCount(), 3);
    }

    void enhancedInterfaceIsOffOnlyDuringTheWrite_data()
    {
        QTest::addColumn<bool>("ignoresWrites");
        QTest::newRow("write takes") << false;
        QTest::newRow("write fails") << true;
    }

    void enhancedInterfaceIsOffOnlyDuringTheWrite()
    {
        // The failing row also goes through the retry, so it shows that the attribute is put back
        // even when the action ends in an error.
        QFETCH(bool, ignoresWrites);
        Desktop desktop;
        desktop.addEditor().ignoresWrites = ignoresWrites;
        desktop.ax.application(editorPid)->enhancedUserInterface = true;
        desktop.make();
        // The error is expected in one row and of no interest here; the checks below apply to
        // both.
        try {
            desktop.service->perform(WindowAction::leftHalf);
        } catch (const TavikError &) {
        }
        QList<AXValue> switched;
        for (const auto &write : desktop.ax.writes) {
            if (write.attribute == QLatin1String("AXEnhancedUserInterface"))
                switched.append(write.value);
        }
        // Switched off once and on once, even when the snap is tried twice: the pair encloses the
        // whole action and not each attempt.
        QCOMPARE(switched, (QList<AXValue>{false, true}));
        // Being the first and last entries in the log means that all size and position writes
        // happened while the attribute was off.
        QCOMPARE(desktop.ax.writes.first().attribute, QStringLiteral("AXEnhancedUserInterface"));
        QCOMPARE(desktop.ax.writes.last().attribute, QStringLiteral("AXEnhancedUserInterface"));
        QCOMPARE(desktop.ax.application(editorPid)->enhancedUserInterface, std::optional(true));
    }

    void restoreReturnsToTheFrameBeforeTheFirstMaximise()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        service.perform(WindowAction::maximize);
        desktop.ax.window(reportId)->frame = Rect(50, 60, 500, 400); // moved by hand
        // This maximise starts from (50, 60, 500, 400). It must not overwrite the frame saved by
        // the first one, or the restore below would go back to the hand-placed frame.
        service.perform(WindowAction::maximize);
        service.perform(WindowAction::restore);
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
        // A snap and another restore still end at the original frame.
        service.perform(WindowAction::leftHalf);
        service.perform(WindowAction::restore);
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
    }

    void restoreWithoutMaximiseAlternates()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        // With no maximise there is no separate saved frame, so restore goes to the frame from
        // before the last move.
        service.perform(WindowAction::leftHalf);
        const Rect snapped = desktop.frameOf(reportId);
        service.perform(WindowAction::restore);
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
        // Each restore stores the frame it leaves, so repeating it swaps between the two:
        // original, snapped, original.
        service.perform(WindowAction::restore);
        QCOMPARE(desktop.frameOf(reportId), snapped);
        service.perform(WindowAction::restore);
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
    }

    void undoDoesNotChangeTheUndoFrame()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        service.perform(WindowAction::topHalf);
        QCOMPARE(service.perform(WindowAction::undo).outcome, WindowSnapResult::Outcome::moved);
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
        // Undo, unlike restore, does not store the frame it leaves. The second undo therefore aims
        // at the original frame again, where the window already is, instead of returning to the
        // top half.
        const WindowSnapResult again = service.perform(WindowAction::undo);
        QCOMPARE(again.outcome, WindowSnapResult::Outcome::alreadyAtTarget);
        QCOMPARE(again.noticeMessage(WindowAction::undo), QStringLiteral("Already Undo Window Move · Editor · Report"));
    }

    void renamedWindowHasNoSavedFrames()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        service.perform(WindowAction::maximize);
        // Only the title changes; the process and element stay the same. The title is thus part of
        // what saved frames are looked up by, and both undo and restore come up empty.
        desktop.ax.window(reportId)->title = QStringLiteral("Report (edited)");
        QCOMPARE(messageOf(desktop.failure(WindowAction::undo)),
                 QStringLiteral("The window manager could not update the window: There is no previous frame for this window."));
        QCOMPARE(messageOf(desktop.failure(WindowAction::restore)),
                 QStringLiteral("The window manager could not update the window: There is no saved frame for this window."));
        // A failed restore stores nothing: undo still has nothing to go back to.
        QVERIFY(desktop.failure(WindowAction::undo));
    }

    void undoFrameIsReplacedWhenTheActionFails()
    {
        Desktop desktop;
        desktop.addEditor();
        auto &service = desktop.make();
        service.perform(WindowAction::leftHalf);
        // With a single display the move fails, but by then the snapped frame has already replaced
        // the original as the undo frame.
        QCOMPARE(messageOf(desktop.failure(WindowAction::nextDisplay)),
                 QStringLiteral("The window manager could not update the window: No adjacent display is available."));
        // Undo now aims at the left half, where the window still is. Had the failed action left
        // the undo frame alone, the window would have moved back to its original place.
        QCOMPARE(service.perform(WindowAction::undo).outcome, WindowSnapResult::Outcome::alreadyAtTarget);
    }

    void withoutScreensPlacementsFailAfterStoringTheirFrames()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.screens.screenList.clear();
        auto &service = desktop.make();
        // The frames for restore and undo are stored before a display is looked for, so they exist
        // although the placement failed.
        QCOMPARE(messageOf(desktop.failure(WindowAction::maximize)),
                 QStringLiteral("The window manager could not update the window: No display contains the focused window."));
        // Both actions find their stored frame, which equals the current one, and neither needs a
        // display. Without a stored frame they would throw instead.
        QCOMPARE(service.perform(WindowAction::restore).outcome, WindowSnapResult::Outcome::alreadyAtTarget);
        QCOMPARE(service.perform(WindowAction::undo).outcome, WindowSnapResult::Outcome::alreadyAtTarget);
    }

    void displayMovesGoBetweenDisplays()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.addSecondDisplay();
        auto &service = desktop.make();
        QCOMPARE(service.perform(WindowAction::nextDisplay).outcome, WindowSnapResult::Outcome::moved);
        // Position first, then size.
        QCOMPARE(desktop.ax.writes.size(), 2);
        QCOMPARE(desktop.ax.writes.at(0).attribute, QStringLiteral("AXPosition"));
        const Rect moved = desktop.frameOf(reportId);
        // Only the centre is checked, so the test does not depend on how the frame is scaled or
        // placed on the other display.
        QVERIFY2(Rect(1440, 0, 1280, 1024).contains(Point{moved.midX(), moved.midY()}), "centre on the second display");
        // The window has to return to the first display for the wrap-around check: from there one
        // step reaches the second display and the next step comes back to the first.
        service.perform(WindowAction::previousDisplay);
        const Rect back = desktop.frameOf(reportId);
        QVERIFY(Rect(0, 0, 1440, 900).contains(Point{back.midX(), back.midY()}));
        // Wrapping around: the next display after the last is the first.
        service.perform(WindowAction::nextDisplay);
        service.perform(WindowAction::nextDisplay);
        QVERIFY(Rect(0, 0, 1440, 900).contains(Point{desktop.frameOf(reportId).midX(), desktop.frameOf(reportId).midY()}));
    }

    void displayMoveThatDoesNotLandRollsBack()
    {
        Desktop desktop;
        desktop.addEditor().ignoresWrites = true;
        desktop.addSecondDisplay();
        desktop.make();
        QCOMPARE(desktop.failure(WindowAction::nextDisplay), std::optional(TavikError::snapDidNotApply()));
        // Two attempts, then the starting frame written back.
        QCOMPARE(desktop.ax.writes.size(), 6);
        // The window ignores its writes, so its frame cannot show whether a rollback was tried;
        // the logged values can. They are the position and size of the starting frame in top-left
        // coordinates.
        QCOMPARE(desktop.ax.writes.at(4).value, AXValue(Point{100, 100}));
        QCOMPARE(desktop.ax.writes.at(5).value, AXValue(Size{800, 600}));
    }

    void failedDisplayMoveWriteRollsBack()
    {
        Desktop desktop;
        // Only one error code is queued, so the first position write fails and the one made by the
        // rollback succeeds.
        desktop.addEditor().writeErrors.insert(QStringLiteral("AXPosition"), {AXError::cannotComplete});
        desktop.addSecondDisplay();
        desktop.make();
        QCOMPARE(messageOf(desktop.failure(WindowAction::nextDisplay)),
                 QStringLiteral("The window manager could not update the window: Accessibility returned -25204/0."));
        // Two writes for the move and two for the rollback: unlike a move that merely does not
        // land, a reported error is not retried.
        QCOMPARE(desktop.ax.writes.size(), 4);
        // The size write of the attempt reported success, so the rollback has to undo the size as
        // well.
        QCOMPARE(desktop.frameOf(reportId), reportFrame);
    }

    // With this application in front, the front-most window of another process is matched to
    // its accessibility window by title first.
    void frontWindowOfAnotherProcessIsMatchedByTitle()
    {
        Desktop desktop;
        desktop.ax.addApplication(ownPid(), QStringLiteral("Tavikly"));
        desktop.ax.frontmost = ownPid();
        desktop.ax.addApplication(editorPid, QStringLiteral("Editor"));
        // Its accessibility frame is 3 + 3 points off the listed one.
        auto &report = desktop.ax.addWindow(reportId, editorPid, QStringLiteral("Report"), Rect(103, 100, 803, 600));
        report.listedBounds = reportFrame;
        // The spaces around the listed title must not prevent the match with "Report".
        report.listedName = QStringLiteral(" Report ");
        // Unlisted, but exactly where the listed window is: the nearest frame, not the title.
        desktop.ax.addWindow(12, editorPid, QStringLiteral("Notes"), reportFrame).listed = false;
        auto &own = desktop.ax.addWindow(99, ownPid(), QStringLiteral("Tavikly"), Rect(0, 0, 600, 400));
        own.listed = true;
        desktop.make();
        const WindowSnapResult result = desktop.service->perform(WindowAction::maximize);
        QCOMPARE(result.windowTitle, QStringLiteral("Report"));
        // Checks the element written to as well as the title in the result, so that reporting one
        // window while moving another would be noticed.
        QCOMPARE(desktop.ax.writes.first().element, FakeAccessibility::elementOf(*desktop.ax.window(reportId)));
    }

    void lastActiveApplicationIsTheFallback()
    {
        Desktop desktop;
        // Keeps the window out of the window list, so it can only be reached through the
        // remembered application.
        desktop.addEditor().listed = false;
        desktop.make();
        // Editor was in front when the service started; then this application came forward.
        desktop.ax.addApplication(ownPid(), QStringLiteral("Tavikly"));
        desktop.ax.activate(ownPid());
        desktop.scheduler.runPending();
        // The activation of this application has been processed by now and must not have replaced
        // Editor as the last external application.
        QCOMPARE(desktop.service->lastExternalApplication()->processIdentifier, editorPid);
        desktop.service->perform(WindowAction::maximize);
        QCOMPARE(desktop.frameOf(reportId), Rect(0, 25, 1440, 875));
        // Once it has quit, nothing qualifies.
        desktop.ax.applications.removeIf([](const auto &a) { return a.info.processIdentifier == editorPid; });
        QCOMPARE(desktop.failure(WindowAction::center), std::optional(TavikError::noFocusedApplication()));
    }

    void agentInFrontIsPassedOver()
    {
        Desktop desktop;
        desktop.addEditor();
        // The application in front is the agent, but neither it nor its window may become the
        // target; the search has to go on to Editor.
        desktop.ax.addApplication(200, QStringLiteral("Agent"), false);
        desktop.ax.addWindow(21, 200, QStringLiteral("Agent panel"), Rect(0, 0, 300, 200), true);
        desktop.ax.frontmost = 200;
        desktop.make().perform(WindowAction::maximize);
        QCOMPARE(desktop.frameOf(reportId), Rect(0, 25, 1440, 875));
    }

    void displayMoveFromThisApplicationTakesTheRememberedWindow_data()
    {
        QTest::addColumn<Point>("mouse");
        QTest::addColumn<bool>("windowMovedAway");
        QTest::addColumn<std::optional<TavikError>>("expected");
        QTest::newRow("remembered window under the pointer's display") << Point{700, 450} << false << std::optional<TavikError>();
        // x = 2000 is on the second display while the remembered window is on the first, so the
        // window is no candidate for the pointer's display.
        QTest::newRow("pointer on the other display") << Point{2000, 500} << false << std::optional(TavikError::noFocusedApplication());
        // At (1600, 100, 800, 600) the window has its centre at x = 2000, on the second display,
        // although the pointer is on the first. The window is still found, hence the different
        // error.
        QTest::newRow("window has left the display") << Point{700, 450} << true << std::optional(TavikError::noFocusedWindow());
    }

    void displayMoveFromThisApplicationTakesTheRememberedWindow()
    {
        QFETCH(Point, mouse);
        QFETCH(bool, windowMovedAway);
        QFETCH(std::optional<TavikError>, expected);
        Desktop desktop;
        desktop.addEditor();
        desktop.addSecondDisplay();
        // Editor is in front at this moment, so its window is remembered as the service starts,
        // without a run of the scheduler. This application comes forward only afterwards.
        desktop.make();
        desktop.ax.addApplication(ownPid(), QStringLiteral("Tavikly"));
        desktop.ax.frontmost = ownPid();
        QCOMPARE(desktop.tracker.lastInteraction()->windowNumber, qint64(reportId));
        desktop.screens.mouse = mouse;
        if (windowMovedAway)
            desktop.ax.window(reportId)->frame = Rect(1600, 100, 800, 600);
        const auto error = desktop.failure(WindowAction::nextDisplay);
        // In the first row both sides are empty: failure() returns nullopt because the action
        // succeeded.
        QCOMPARE(error, expected);
        // The second display starts at x = 1440, so the whole window must have left the first one.
        if (!expected)
            QVERIFY(desktop.frameOf(reportId).minX() >= 1440);
    }

    void activationRecordsTheFocusedWindow()
    {
        Desktop desktop;
        desktop.addEditor();
        desktop.ax.addApplication(ownPid(), QStringLiteral("Tavikly"));
        // Must happen before make(): with Editor in front the service would record its window as
        // it starts, and the check below would fail.
        desktop.ax.frontmost = ownPid();
        desktop.make();
        QVERIFY(!desktop.tracker.lastInteraction());

        auto &viewer = desktop.ax.addApplication(300, QStringLiteral("Viewer"));
        viewer.focusedWindow = 31;
        desktop.ax.addWindow(31, 300, QStringLiteral("Photo"), Rect(200, 150, 640, 480));
        // Has the same title as the focused window and lies 10 points to its right, so a match by
        // title alone could record the wrong number.
        desktop.ax.addWindow(32, 300, QStringLiteral("Photo"), Rect(210, 150, 640, 480), true);
        desktop.ax.activate(300);
        // Recorded on a later turn, not inside the notification.
        QVERIFY(!desktop.tracker.lastInteraction());
        desktop.scheduler.runPending();
        const auto record = desktop.tracker.lastInteraction();
        QVERIFY(record);
        QCOMPARE(record->processIdentifier, 300);
        QCOMPARE(record->windowNumber, 31);
        // The listed y of 150 is recorded as 900 - 150 - 480 = 270.
        QCOMPARE(record->frame, Rect(200, 270, 640, 480));
        QCOMPARE(record->title, QStringLiteral("Photo"));
        QCOMPARE(desktop.service->lastExternalApplication()->processIdentifier, 300);

        // Activating this application changes neither.
        desktop.ax.activate(ownPid());
        desktop.scheduler.runPending();
        QCOMPARE(desktop.tracker.lastInteraction(), record);
        QCOMPARE(desktop.service->lastExternalApplication()->processIdentifier, 300);
    }
};

// Windows, displays and events all come from the fakes, so no graphical application object is
// needed.
QTEST_GUILESS_MAIN(WindowManagerServiceTest)
#include "WindowManagerServiceTest.moc"
