// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDescriptor.h"

#include <QList>

#include <functional>

class AppSettings;
class HotKeyRegistering;

/*!
 * \brief Keeps the registered global hot keys in step with the running modules.
 *
 * Each apply registers the user's chord of every hot key of every running module and
 * unregisters the hot keys (and their companions) of the modules that are not running. Hot keys
 * whose registration failed are collected in the settings' shortcut conflicts, which apply
 * empties first. Registrations persist between applies: an unchanged chord only has its handler
 * swapped by the registrar. A companion that the current chord's bindings leave out is
 * unregistered.
 *
 * Main thread only.
 */
class HotKeyCoordinator
{
public:
    //! One module's hot keys, and whether the module runs (a stopped module's keys are removed).
    struct Group {
        bool isRunning = false;
        QList<ModuleHotKey> keys;
    };
    //! The current groups, one per registered module in registration order.
    using Groups = std::function<QList<Group>()>;

    HotKeyCoordinator(HotKeyRegistering &registrar, AppSettings &settings, Groups groups);
    HotKeyCoordinator(const HotKeyCoordinator &) = delete;
    HotKeyCoordinator &operator=(const HotKeyCoordinator &) = delete;

    /*!
     * Brings the registrations in line with the running modules. Never fails: a hot key whose
     * binding is refused is recorded by its own identifier in the shortcut conflicts, and its
     * remaining bindings are not tried in this apply.
     */
    void apply();

private:
    HotKeyRegistering &m_registrar;
    AppSettings &m_settings;
    Groups m_groups;
};
