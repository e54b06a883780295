// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowPlacement.h"
#include "WorkspaceEntry.h"
#include "WorkspaceLaunchResult.h"
#include "WorkspaceRecord.h"

#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

class ModelContext;
class SystemWorkspace;
class WindowControlling;
struct WindowSnapshot;
struct DisplayGeometry;
struct WorkspaceApplication;

//! A workspace launch's pauses and its placement deadline.
struct WorkspaceLaunchTiming {
    //! After every entry, the last one included.
    Scheduler::Duration entryPause = std::chrono::milliseconds(150);
    //! Between two placement passes.
    Scheduler::Duration passPause = std::chrono::milliseconds(300);
    //! From the end of the entries to the last pass, on the monotonic clock.
    Scheduler::Duration placementDeadline = std::chrono::seconds(10);
};

/*!
 * \brief The stored workspaces, newest updatedAt first, and the only writer of workspace records.
 *
 * Made with a model context of its own on the object store, the window manager, the desktop's
 * system workspace (installed and running applications, default handlers) and the scheduler. It
 * starts with no workspaces and not launching; the owner then calls reload().
 *
 * Every operation that writes ends the same way: save (a failure is ignored, the change stays in
 * the context), then reload(), so the edited workspace is first in the list.
 *
 * Applications are named by desktop-file id, in entries' values and in placements'
 * bundleIdentifier alike; window management names them by WM_CLASS class. The two meet through
 * the running applications, read afresh at each capture and each placement pass. Main thread only.
 */
class WorkspaceService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLaunching READ isLaunching NOTIFY isLaunchingChanged)

public:
    using LaunchTiming = WorkspaceLaunchTiming;
    //! Whether the window manager can read the desktop's windows at all (trust and a display).
    using WindowsReadable = std::function<bool()>;
    using LaunchCompletion = std::function<void(const WorkspaceLaunchResult &)>;

    /*!
     * \a windowsReadable tells a readable empty window list from one that cannot be read; when
     * not given, windows count as readable.
     */
    WorkspaceService(std::unique_ptr<ModelContext> context, WindowControlling &windowManager, SystemWorkspace &system,
                     Scheduler &scheduler, WindowsReadable windowsReadable = {}, LaunchTiming timing = {},
                     QObject *parent = nullptr);
    ~WorkspaceService() override;

    [[nodiscard]] ModelContext &context() const { return *m_context; }
    [[nodiscard]] WindowControlling &windowManager() const { return m_windowManager; }
    //! Every stored workspace, most recently updated first, as of the last reload.
    [[nodiscard]] const QList<std::shared_ptr<WorkspaceRecord>> &workspaces() const { return m_workspaces; }
    //! True from the start of a launch until a launch (the first to end, when several run) ends.
    [[nodiscard]] bool isLaunching() const { return m_isLaunching; }

    //! Refetches every workspace, most recently updated first; a failed fetch gives none.
    void reload();
    /*!
     * \brief Stores a new workspace and returns it; never fails.
     *
     * The name is trimmed of white space and line breaks ("Untitled Workspace" when nothing is
     * left); the record gets a fresh id and the current time. A failed save is ignored: the
     * record stays pending in the context and is still returned.
     */
    std::shared_ptr<WorkspaceRecord> create(const QString &name, const QList<WorkspaceEntry> &entries,
                                            const QList<WindowPlacement> &placements);
    //! Renames \a workspace to \a name without surrounding white space; a blank name changes nothing.
    void rename(WorkspaceRecord &workspace, const QString &name);
    /*!
     * \brief Appends the application whose desktop entry is at \a url.
     *
     * Nothing happens when the file is not an application entry or the workspace has that
     * application already. It is listed under the entry's localized Name, else its file name
     * without ".desktop".
     */
    void addApplication(const QUrl &url, WorkspaceRecord &workspace);
    /*!
     * \brief Appends the file or folder at local \a url, a folder when a folder is there now.
     *
     * A missing path gives a file entry; the same path may be added twice. No access grant is
     * made: this desktop has no sandbox, so entries open by path. A URL that is not a local file
     * is ignored.
     */
    void addFileOrFolder(const QUrl &url, WorkspaceRecord &workspace);
    /*!
     * \brief Appends a website; "https://" is put in front of \a text without "://".
     *
     * Listed under the URL's host, or its text when it has none.
     * \throws TavikError invalidURL when the text does not parse or its scheme is not http(s);
     * nothing is written then.
     */
    void addWebsite(const QString &text, WorkspaceRecord &workspace);
    //! Deletes \a workspace; a failed save is ignored, as for every write.
    void remove(const std::shared_ptr<WorkspaceRecord> &workspace);
    //! Removes the entry with id \a entryId; the workspace is written (and moves first) even without one.
    void removeEntry(const QUuid &entryId, WorkspaceRecord &workspace);

    /*!
     * \brief Makes a workspace from the running applications and their windows' frames.
     *
     * Entries: each regular application with a desktop id once, this application left out.
     * Placements: every window the window manager lists whose process has a desktop id, on a
     * display that is still connected, as fractions of that display's visible frame.
     */
    std::shared_ptr<WorkspaceRecord> captureCurrentLayout(const QString &name);
    /*!
     * \brief Replaces \a workspace's placements with the current windows of its applications.
     *
     * An empty window list clears them.
     * \throws TavikError workspaceFailure("Window positions could not be read.") when the windows
     * cannot be read at all; the placements are kept then.
     */
    void recaptureLayout(WorkspaceRecord &workspace);

    /*!
     * \brief Opens \a entry as the desktop opens it; returns once the request was taken.
     *
     * An application comes forward when it runs and starts otherwise; a website opens in the
     * default browser; a file or folder in its default application. Stored values are checked
     * again first: a desktop id must be a plain id of an installed entry, a website http(s), a
     * path absolute. Stored access grants never resolve here, so files open by their path.
     * \throws TavikError workspaceFailure with "Application is not installed.", "Website could
     * not be opened." or "File or folder is unavailable.".
     */
    void openEntry(const WorkspaceEntry &entry);

    /*!
     * \brief Opens \a workspace's entries one by one, then puts its saved windows back.
     *
     * After each entry the launch pauses; then it tries every pending placement once per pass,
     * pausing between passes, until all are placed or the placement deadline has passed. It
     * never fails: \a completion gets the counts and one issue per failed entry, then at most
     * one for the windows not put back. It is called inside this call when nothing needs a
     * pause (no entries, nothing to place). Launches may overlap; each runs to its end. A launch
     * whose service is destroyed stops at its next step without completing.
     */
    void launch(const std::shared_ptr<WorkspaceRecord> &workspace, LaunchCompletion completion);

    /*!
     * The placement for \a snapshot under desktop id \a desktopId: its frame as fractions of the
     * visible frame of its display among \a displays; none when that display is not among them.
     */
    [[nodiscard]] static std::optional<WindowPlacement> placementFor(const WindowSnapshot &snapshot, const QString &desktopId,
                                                                     const QList<DisplayGeometry> &displays);

Q_SIGNALS:
    void workspacesChanged();
    void isLaunchingChanged();

private:
    struct Launch;

    void saveIgnoringFailure();
    void writeEntries(WorkspaceRecord &workspace, const QList<WorkspaceEntry> &entries);
    //! Placements of the windows listed now whose application (among \a running) has a desktop id \a keep accepts.
    [[nodiscard]] QList<WindowPlacement> currentPlacements(const QList<WorkspaceApplication> &running,
                                                           const std::function<bool(const QString &)> &keep);
    void openApplication(const QString &desktopId);
    void setLaunching(bool launching);

    void runEntries(const std::shared_ptr<Launch> &launch);
    void runPlacements(const std::shared_ptr<Launch> &launch);
    void finishLaunch(const std::shared_ptr<Launch> &launch);

    std::unique_ptr<ModelContext> m_context;
    WindowControlling &m_windowManager;
    SystemWorkspace &m_system;
    Scheduler &m_scheduler;
    WindowsReadable m_windowsReadable;
    LaunchTiming m_timing;
    QList<std::shared_ptr<WorkspaceRecord>> m_workspaces;
    bool m_isLaunching = false;
};
