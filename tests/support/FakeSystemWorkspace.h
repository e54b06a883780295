// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workspace/DesktopEntryCache.h"
#include "workspace/SystemWorkspace.h"

/*!
 * \brief A system workspace whose running applications a test sets, recording launches and
 * activations instead of performing them.
 *
 * Installed applications stay real: the folders are the test's own, and their entries are
 * read with the same desktop-entry reader and cache as the X11 backend.
 */
class FakeSystemWorkspace final : public SystemWorkspace
{
public:
    [[nodiscard]] QList<WorkspaceApplication> runningApplications() const override { return running; }
    [[nodiscard]] std::optional<QString> mainBundleIdentifier() const override { return mainIdentifier; }
    [[nodiscard]] QList<QUrl> applicationFolders() const override;
    [[nodiscard]] std::optional<ApplicationBundle> openBundle(const QUrl &url) const override;
    bool openApplication(const QUrl &url) override;
    bool activate(const WorkspaceApplication &application) override;
    bool openURL(const QUrl &url) override;

    //! A regular running application with one made-up window.
    static WorkspaceApplication regular(qint64 pid, const std::optional<QString> &bundleIdentifier,
                                      const std::optional<QString> &name = std::nullopt);

    QList<WorkspaceApplication> running;
    std::optional<QString> mainIdentifier;
    QList<QUrl> folders;
    //! How often the folders were asked for: once per listing of them.
    mutable int folderListings = 0;
    mutable DesktopEntryCache entries;
    QList<QUrl> opened;
    QList<WorkspaceApplication> activated;
    //! Every URL given to openURL, in order; each is taken while acceptsURLs holds.
    QList<QUrl> openedURLs;
    bool acceptsURLs = true;
    //! Whether openApplication takes a launch (it is recorded either way).
    bool acceptsLaunches = true;
};
