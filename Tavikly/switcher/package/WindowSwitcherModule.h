// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Cmd-Tab Window Switching" feature module: the switcher chord and its reverse, the
 * activity service that keeps the catalogue fresh while the module runs, an "open-window."
 * command per catalogued window and the settings section choosing the preview kind.
 *
 * It keeps no state: the controller, catalogue, activity service and view services are the
 * package's. Its settings section takes the package's SwitcherViewServices as its `services` property.
 */
class WindowSwitcherModule final : public TavikModule
{
public:
    //! The most windows the command list offers.
    static constexpr int maximumCommands = 60;

    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    //! Starts the activity service (reloading the catalogue) and makes the panel, hidden.
    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
    //! "switcher" with its companion "switcher.reverse": the chord, then the chord with Shift.
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &environment) override;
    //! The catalogue reloaded, then "open-window.<item id>" for its first 60 windows.
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) override;
    //! "<n> windows" of the catalogue as it stands, always positive.
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The package's SwitcherViewServices.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
