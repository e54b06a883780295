// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

#include <optional>

/*!
 * \brief The "Encrypted Clipboard" feature module: capture that follows the monitoring setting,
 * a copy command for each of the 40 newest entries, the count of saved entries, the settings
 * section and the menu-bar block and panels.
 *
 * It keeps no state: every answer is read from the environment's clipboard service and
 * settings. Its views take the package's ClipboardViewServices as their `services` property.
 */
class ClipboardModule final : public TavikModule
{
public:
    //! How many of the newest entries become commands.
    static constexpr qsizetype commandLimit = 40;

    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    /*!
     * \brief Asks for the key (once setup is done) while there is none, then starts capture when
     * "clipboardMonitoring" is on, else stops it; safe to call again.
     */
    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
    /*!
     * \brief "clipboard.<UUID>" (upper case) for the 40 newest entries, newest first, on the
     * notch, the shelf and links. The title is the preview (the kind's title when it is empty),
     * so titles carry plaintext and are never logged. Each command holds the environment weakly
     * and its entry's id, never the store's list, and copies it back in a posted task: an error
     * (the entry gone, say) becomes an error banner, a success "Copied to the clipboard".
     */
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) override;
    //! "Monitoring" (positive) while capturing, else "Paused" (caution).
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    [[nodiscard]] std::optional<QUrl> dashboardAccessory(AppServices &environment) override;
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> pageView() const override { return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/ClipboardHistoryView.qml")); }
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The block "clipboard.recent" with the three newest entries; none without entries.
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions) override;
    //! "list", or "item:" and a UUID (exact, case-sensitive prefix); any other key no panel.
    [[nodiscard]] std::optional<QUrl> menuPanel(const QString &key, AppServices &environment, const MenuBarActions &actions) override;
    //! The ClipboardViewServices the clipboard package published.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
