// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Workspaces & Profiles" feature module: a launch command for every workspace and
 * every profile, the count of saved workspaces, the workspaces page and the menu-bar block and
 * panel.
 *
 * It keeps no state: every answer is read from the environment's services. Every launch it
 * starts ends in one banner (WorkspaceLaunchFeedback). Its views (page, dashboard line, menu
 * block, menu panel) take the package's WorkspaceViewServices as their `services` property.
 */
class WorkspacesModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    /*!
     * \brief "workspace.<UUID>" for every workspace, then "profile.<UUID>" for every profile
     * (refreshed first), upper-case ids. Each holds the environment weakly and does nothing once
     * it is gone.
     */
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) override;
    //! "<n> saved", always positive.
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    [[nodiscard]] std::optional<QUrl> dashboardAccessory(AppServices &environment) override;
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> pageView() const override;
    //! The block "workspaces.recent" with the first three workspaces; none without workspaces.
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions) override;
    //! The key "list" (exactly) gives the list of every workspace; any other key no panel.
    [[nodiscard]] std::optional<QUrl> menuPanel(const QString &key, AppServices &environment, const MenuBarActions &actions) override;
    //! The package's one WorkspaceViewServices.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
