// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Tavikly Shelf" feature module: the shelf's page, a hot key that brings it forward,
 * a command for each of the first 30 items, the count of items, the settings section and the
 * command centre's "Open Shelf" button.
 *
 * It keeps no state: every answer is read from the environment's shelf. Its views take the
 * package's ShelfViewServices as their `services` property.
 */
class ShelfModule final : public TavikModule
{
public:
    //! How many of the shelf's first items become commands.
    static constexpr qsizetype commandLimit = 30;

    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    /*!
     * \brief "shelf": selects the shelf's section and brings the application forward. It holds
     * the environment weakly: once the environment is gone it does nothing.
     */
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &environment) override;
    /*!
     * \brief "shelf.<UUID>" (upper case) for the first 30 items, in the shelf's order, on the
     * shelf, the notch and links. Each command holds the environment weakly and its own copy of
     * the item, and runs in a posted task: a file or folder opens in its default application
     * (a request no application takes is logged), a clipboard entry shows the clipboard's
     * section, a link does nothing.
     */
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) override;
    //! "<n> staged" for all the shelf's items; positive.
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    //! "Open Shelf": selects the shelf's section, without bringing the application forward.
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> pageView() const override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The compact block "shelf.open" with its "Open Shelf" button.
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions) override;
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;

    //! Selects the shelf's section unless it is selected; holds the state weakly.
    [[nodiscard]] static std::function<void()> openShelf(AppServices &environment);
};
