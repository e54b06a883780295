// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workspace/SystemWorkspace.h"

#include <memory>

class QDir;

class XcbDisplay;

/*!
 * \brief The system workspace on an X11 desktop with an EWMH window manager.
 *
 * - Running applications: the managed windows of _NET_CLIENT_LIST grouped by owner process
 *   (_NET_WM_PID on this machine; windows without one are grouped by WM_CLASS). An application
 *   is regular when one of its windows is a normal window not marked skip-taskbar. Its desktop
 *   id is that of this application itself for our own process, else the first entry of the
 *   application folders whose StartupWMClass is the window's class (then instance), else the
 *   entry named after the class or instance as given or lower-cased.
 * - Application folders: $XDG_DATA_HOME/applications (default ~/.local/share/applications),
 *   then "applications" in each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share),
 *   the order in which XDG looks desktop ids up. Only entries directly inside a folder count.
 * - Launching goes through GIO's desktop-app launcher (argv, never a shell).
 * - URLs and files open through GIO's default handler for their scheme or content type, which
 *   fails when there is none (xdg-open would report success for a request nobody took).
 * - Activation asks the window manager through _NET_ACTIVE_WINDOW (source: pager), window by
 *   window from the bottom of the stack, so all come forward and the topmost ends active.
 *
 * Asks on the display's shared request connection; without a display it lists no running applications.
 */
class X11SystemWorkspace final : public SystemWorkspace
{
public:
    explicit X11SystemWorkspace(const XcbDisplay &display);
    ~X11SystemWorkspace() override;
    X11SystemWorkspace(const X11SystemWorkspace &) = delete;
    X11SystemWorkspace &operator=(const X11SystemWorkspace &) = delete;

    [[nodiscard]] QList<WorkspaceApplication> runningApplications() const override;
    [[nodiscard]] std::optional<QString> mainBundleIdentifier() const override;
    [[nodiscard]] QList<QUrl> applicationFolders() const override;
    [[nodiscard]] std::optional<ApplicationBundle> openBundle(const QUrl &url) const override;
    bool openApplication(const QUrl &url) override;
    bool activate(const WorkspaceApplication &application) override;
    bool openURL(const QUrl &url) override;

    //! The folders for the current environment, as applicationFolders() gives them.
    [[nodiscard]] static QList<QUrl> xdgApplicationFolders();
    //! The readable desktop entries' names in \a folder, by name.
    [[nodiscard]] static QStringList desktopEntryNames(const QDir &folder);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
