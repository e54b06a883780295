// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Window Management" feature module: a hot key and a command for every window action.
 *
 * Its views: three quick buttons on the dashboard, the window manager page, the window-gap
 * settings section and the Windows block of the menu-bar extra. Each view takes the
 * environment's WindowViewServices as its `services` property; the menu block reports its links
 * through its `openSection(section)` signal, which the menu-bar content connects to
 * MenuBarActions::openSection.
 */
class WindowManagerModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &environment) override;
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) override;
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> dashboardAccessory(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> pageView() const override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions) override;
    //! The environment's one WindowViewServices.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
