// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"
#include "AppServicesReference.h"
#include "CommandDescriptor.h"
#include "HotKeyCoordinator.h"
#include "ModuleID.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class AppServices;
class TavikModule;

/*!
 * \brief Holds the one object of every feature module and decides which of them run.
 *
 * Modules run when the enabled-module setting names them and every module they require is
 * enabled too. Refreshing stops the modules that dropped out; starting is a separate step
 * the callers take afterwards. Nothing reaches a module until the environment attaches
 * itself. Main thread only.
 */
class ModuleRegistry : public QObject
{
    Q_OBJECT
public:
    using EnabledModules = std::function<QSet<ModuleID>()>;

    ModuleRegistry(std::vector<std::unique_ptr<TavikModule>> modules, EnabledModules enabledModules, QObject *parent = nullptr);
    ~ModuleRegistry() override;

    //! The modules in registration (catalogue) order; the list never changes.
    [[nodiscard]] const std::vector<std::unique_ptr<TavikModule>> &modules() const { return m_modules; }
    [[nodiscard]] const QSet<ModuleID> &running() const { return m_running; }
    [[nodiscard]] QList<TavikModule *> runningModules() const;
    [[nodiscard]] TavikModule *module(const ModuleID &id) const;
    [[nodiscard]] TavikModule *module(AppSection section) const;

    //! Held weakly: the environment owns the registry.
    void attach(AppServices *environment);
    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }

    //! Recomputes the running modules from the setting and stops those that dropped out.
    void refresh();
    //! Starts every running module but \a startedAlready, also those started before.
    void startRunningModules(const QSet<ModuleID> &startedAlready = {});

    //! One group per module, running or not, so stopped modules' keys can be removed.
    [[nodiscard]] QList<HotKeyCoordinator::Group> hotKeyGroups(AppServices &environment) const;
    //! The running modules' commands, in registration order.
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &environment) const;

Q_SIGNALS:
    void runningChanged();

private:
    std::vector<std::unique_ptr<TavikModule>> m_modules;
    EnabledModules m_enabledModules;
    AppServicesReference m_environment;
    QSet<ModuleID> m_running;
};
