// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandDescriptor.h"
#include "ModuleDescriptor.h"
#include "StatusPillTone.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppServices;
class QObject;

//! The text and tone of a module's status.
struct ModuleStatus {
    QString text;
    StatusPillTone tone = StatusPillTone::positive;

    bool operator==(const ModuleStatus &) const = default;
};

//! A module's main button: its title and what it does (main thread).
struct ModulePrimaryAction {
    QString title;
    std::function<void()> action;
};

/*!
 * \brief The feature-module contract.
 *
 * A module keeps no state of its own: it reads everything from the environment it is given.
 * Views are QML components, named by URL. start() is called again on every module refresh
 * for every running module, so it must tolerate being called while already started. Every
 * member but the descriptor has a default: nothing happens, nothing is contributed, and the
 * status is "On" (positive). Main thread only.
 */
class TavikModule
{
public:
    virtual ~TavikModule() = default;

    //! The module type's descriptor, built once.
    [[nodiscard]] virtual const ModuleDescriptor &descriptor() const = 0;

    virtual void start(AppServices &environment);
    virtual void stop(AppServices &environment);
    [[nodiscard]] virtual QList<ModuleHotKey> hotKeys(AppServices &environment);
    [[nodiscard]] virtual QList<CommandDescriptor> commands(AppServices &environment);
    [[nodiscard]] virtual ModuleStatus status(AppServices &environment);
    /*!
     * \brief Calls \a changed, while \a context lives, whenever what status(), primaryAction()
     * or menuSections() read may have changed, so views showing them read them again. The
     * default watches nothing: those members read nothing that changes.
     */
    virtual void observe(AppServices &environment, QObject *context, const std::function<void()> &changed);
    [[nodiscard]] virtual std::optional<QUrl> dashboardAccessory(AppServices &environment);
    [[nodiscard]] virtual std::optional<ModulePrimaryAction> primaryAction(AppServices &environment);
    [[nodiscard]] virtual std::optional<QUrl> pageView() const;
    [[nodiscard]] virtual std::optional<QUrl> settingsView() const;
    [[nodiscard]] virtual QList<ModuleMenuSection> menuSections(AppServices &environment, const MenuBarActions &actions);
    [[nodiscard]] virtual std::optional<QUrl> menuPanel(const QString &key, AppServices &environment, const MenuBarActions &actions);
    /*!
     * \brief What the module's views take as their `services` property, or null when they take
     * none (the default). The environment owns it; it lives as long as the environment.
     */
    [[nodiscard]] virtual QObject *viewServices(AppServices &environment);
};
