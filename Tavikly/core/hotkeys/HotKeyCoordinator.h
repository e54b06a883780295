// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDescriptor.h"

#include <QList>
#include <QMap>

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
 * unregistered. A companion's chord is the user's where the table keeps one under the
 * companion's identifier, else the module's own.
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
        //! The module's title, the name of its keys that have none of their own.
        QString title{};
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

    /*!
     * The bindings of \a key for its chord \a chord, each companion on the chord \a table keeps
     * under the companion's identifier where it keeps one: a chord without a modifier there
     * means the user cleared it, and that binding is left out. A companion the table does not
     * name keeps the chord the module gives it.
     */
    [[nodiscard]] static QList<HotKeyBinding> bindings(const ModuleHotKey &key, const KeyChord &chord,
                                                        const QMap<QString, KeyChord> &table);
    //! The stored form of a cleared companion chord: no key and no modifier.
    [[nodiscard]] static bool isCleared(const KeyChord &chord) { return (chord.modifiersRawValue & KeyChord::modifierMask) == 0; }

private:
    HotKeyRegistering &m_registrar;
    AppSettings &m_settings;
    Groups m_groups;
};
