// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Tavikly Notch" feature module: while it runs past setup and the notch is persistent,
 * the notch rests at the top of its display; its hot key, main button and command-centre button
 * show the notch, and its settings section chooses how and where the notch is presented.
 *
 * Its views take the environment itself as their `services` property.
 */
class NotchModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    //! The resting notch once setup is done and the notch is persistent, else none; safe to repeat.
    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
    //! "vesk": shows the notch; holds the environment weakly and does nothing once it is gone.
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &environment) override;
    //! "Persistent" or "On demand", as the presentation mode is; positive.
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    //! "Show Notch".
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The compact block "notch.show" with its "Show Notch" button.
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions) override;
    //! The environment's own object.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
