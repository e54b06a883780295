// SPDX-License-Identifier: GPL-3.0-or-later
// The launch: entries one by one with a pause after each, then placement passes until every
// saved window is back or the deadline has passed. A state machine on the scheduler, so the main
// loop runs during every pause.
#include "WorkspaceService.h"

#include "TavikError.h"
#include "WindowControlling.h"

#include "log/Log.h"
#include "text/Uuid.h"
#include "workspace/SystemWorkspace.h"

#include <QPointer>

struct WorkspaceService::Launch {
    std::shared_ptr<WorkspaceRecord> workspace;
    QList<WorkspaceEntry> entries;
    qsizetype nextEntry = 0;
    QList<WindowPlacement> pending;
    //! On the monotonic clock: changing the wall clock neither ends nor stretches the passes.
    Scheduler::TimePoint deadline;
    WorkspaceLaunchResult result;
    LaunchCompletion completion;
};

namespace
{
//! The window classes of the running processes of desktop id \a desktopId, each once, in order.
QStringList windowClassesOf(const QList<WorkspaceApplication> &running, const QString &desktopId)
{
    QStringList classes;
    for (const WorkspaceApplication &application : running) {
        if (application.bundleIdentifier == desktopId && !application.windowClass.isEmpty()
            && !classes.contains(application.windowClass))
            classes.append(application.windowClass);
    }
    return classes;
}
} // namespace

void WorkspaceService::launch(const std::shared_ptr<WorkspaceRecord> &workspace, LaunchCompletion completion)
{
    // Named by id only: a workspace's name is the user's text.
    Logger::write(LogMessages::launchingWorkspace, {uuidText(workspace->id())});
    setLaunching(true);
    auto launch = std::make_shared<Launch>();
    launch->workspace = workspace;
    launch->entries = workspace->entries();
    launch->completion = std::move(completion);
    runEntries(launch);
}

void WorkspaceService::runEntries(const std::shared_ptr<Launch> &launch)
{
    if (launch->nextEntry < launch->entries.size()) {
        const WorkspaceEntry &entry = launch->entries.at(launch->nextEntry++);
        try {
            openEntry(entry);
            ++launch->result.launchedCount;
        } catch (const TavikError &error) {
            launch->result.issues.append(entry.displayName + QStringLiteral(": ") + error.message());
        }
        m_scheduler.after(m_timing.entryPause, [self = QPointer(this), launch] {
            if (self)
                self->runEntries(launch);
        });
        return;
    }
    // Read now, not at the start: a recapture during the entries counts.
    launch->pending = launch->workspace->placements();
    launch->deadline = m_scheduler.now() + m_timing.placementDeadline;
    runPlacements(launch);
}

void WorkspaceService::runPlacements(const std::shared_ptr<Launch> &launch)
{
    if (launch->pending.isEmpty() || m_scheduler.now() >= launch->deadline) {
        finishLaunch(launch);
        return;
    }
    // Read afresh each pass: applications started by the entries show up one by one.
    const QList<WorkspaceApplication> running = m_system.runningApplications();
    QList<WindowPlacement> stillPending;
    for (const WindowPlacement &placement : std::as_const(launch->pending)) {
        bool placed = false;
        for (const QString &windowClass : windowClassesOf(running, placement.bundleIdentifier)) {
            WindowPlacement named = placement;
            named.bundleIdentifier = windowClass;
            if (m_windowManager.applyPlacement(named)) {
                placed = true;
                break;
            }
        }
        if (placed)
            ++launch->result.restoredWindowCount;
        else
            stillPending.append(placement);
    }
    launch->pending = stillPending;
    if (launch->pending.isEmpty()) {
        finishLaunch(launch);
        return;
    }
    m_scheduler.after(m_timing.passPause, [self = QPointer(this), launch] {
        if (self)
            self->runPlacements(launch);
    });
}

void WorkspaceService::finishLaunch(const std::shared_ptr<Launch> &launch)
{
    WorkspaceLaunchResult &result = launch->result;
    if (const qsizetype left = launch->pending.size(); left > 0) {
        result.issues.append(QString::number(left) + QStringLiteral(" window position") + (left == 1 ? QString() : QStringLiteral("s"))
                             + QStringLiteral(" could not be restored."));
    }
    Logger::write(LogMessages::workspaceLaunchFinished,
                  {qint64(result.launchedCount), qint64(result.restoredWindowCount), qint64(result.issues.size())});
    // Launches are not counted: the first to end clears the flag, also while another runs.
    setLaunching(false);
    if (launch->completion)
        launch->completion(result);
}
