// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"
#include "CommandDescriptor.h"
#include "ModuleID.h"

#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class AppState;
class SystemWorkspace;

/*!
 * \brief The application's current commands, and running one by id for the URL scheme.
 *
 * The list has four sources, always in this order: a navigation command for each main-window
 * section that is available, the commands of the running modules, one command per running
 * regular application, and one per installed application in the application folders. A running
 * application wins over an installed one with the same identifier; of several, the first wins.
 *
 * The list is empty until the first rebuild; the owner rebuilds it right after construction
 * (or, when the modules start later, as they start), at the end of start-up, on every module
 * refresh, and execute() rebuilds before every run.
 * The listing of the application folders is cached for five minutes, on the scheduler's clock.
 * Main thread only.
 */
class CommandRegistry : public QObject, public CommandProviding
{
    Q_OBJECT

public:
    using ModuleRunning = std::function<bool(const ModuleID &)>;
    using ModuleCommands = std::function<QList<CommandDescriptor>()>;
    //! The module whose page a section is, if any.
    using SectionOwner = std::function<std::optional<ModuleID>(AppSection)>;
    //! Raises and activates this application's own main window.
    using ActivateApplication = std::function<void()>;

    static constexpr std::chrono::seconds installedApplicationCacheLifetime{300};

    //! The last listing of the application folders and when it was made.
    struct InstalledApplicationCache {
        QList<QUrl> urls;
        Scheduler::TimePoint at;
    };

    /*!
     * \a appState must outlive the registry; navigation commands hold it weakly, so a command
     * taken from the list stays safe to run. \a workspace and \a scheduler must outlive it too.
     */
    CommandRegistry(AppState &appState, ModuleRunning isModuleRunning, ModuleCommands moduleCommands,
                    SectionOwner sectionOwner, SystemWorkspace &workspace, Scheduler &scheduler,
                    ActivateApplication activateApplication, QObject *parent = nullptr);
    ~CommandRegistry() override;

    [[nodiscard]] QList<CommandDescriptor> commands() const override { return m_commands; }
    //! Recomputes the list; commandsChanged() fires when what it shows changed.
    void rebuild() override;
    /*!
     * \brief Rebuilds the list, then runs the first command whose id is \a id (case-sensitive).
     *
     * Throws TavikError::invalidURL() when no command has that id or the first one that has is
     * not available; nothing runs then.
     */
    void execute(const QString &id) override;

    //! The command that opens \a section's page.
    [[nodiscard]] CommandDescriptor navigationCommand(AppSection section) const;
    //! The installed application entries, from the cache while it is younger than five minutes.
    QList<QUrl> installedApplicationURLs();
    //! Lists every application folder in turn, without the cache.
    [[nodiscard]] QList<QUrl> scanApplicationFolders() const;
    /*!
     * \brief The application entries directly inside \a folder, by name.
     *
     * Entries whose extension is "desktop" in any case; hidden files and subfolders are left
     * out. A folder that cannot be listed gives nothing.
     */
    [[nodiscard]] QList<QUrl> applicationURLs(const QUrl &folder) const;

    [[nodiscard]] const std::optional<InstalledApplicationCache> &installedApplicationCache() const
    {
        return m_installedApplicationCache;
    }

Q_SIGNALS:
    void commandsChanged();
    void installedApplicationCacheChanged();

private:
    [[nodiscard]] bool isSectionAvailable(AppSection section) const;

    AppState &m_appState;
    ModuleRunning m_isModuleRunning;
    ModuleCommands m_moduleCommands;
    SectionOwner m_sectionOwner;
    SystemWorkspace &m_workspace;
    Scheduler &m_scheduler;
    ActivateApplication m_activateApplication;
    QList<CommandDescriptor> m_commands;
    std::optional<InstalledApplicationCache> m_installedApplicationCache;
};
