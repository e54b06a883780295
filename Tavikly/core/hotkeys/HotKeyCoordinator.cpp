// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyCoordinator.h"

#include "AppSettings.h"
#include "HotKeyRegistering.h"
#include "TavikError.h"

#include <algorithm>

// Brings the registrar in line with the settings and the running modules each time it is applied.
// The groups are asked for anew on every apply, so it keeps no list of modules itself. For each
// hot key the chord from the settings is expanded into the bindings of the key and its companions,
// outdated companions are released, and the rest are registered. Refusals go back into the
// settings as conflicts. The registrar and settings are held by reference and must outlive this
// object.
HotKeyCoordinator::HotKeyCoordinator(HotKeyRegistering &registrar, AppSettings &settings, Groups groups)
    : m_registrar(registrar)
    , m_settings(settings)
    , m_groups(std::move(groups))
{
}

void HotKeyCoordinator::apply()
{
    // Emptied first because refusals below are added one by one to what is stored, so afterwards
    // only those of this pass remain.
    m_settings.setShortcutConflicts({});
    const QList<Group> groups = m_groups();
    for (const Group &group : groups) {
        for (const ModuleHotKey &key : group.keys) {
            if (!group.isRunning) {
                m_registrar.unregisterHotKey(key.identifier);
                for (const QString &companion : key.companionIdentifiers)
                    m_registrar.unregisterHotKey(companion);
                continue;
            }
            // Without a chord nothing is registered; an earlier registration under the identifier stays.
            const auto chord = m_settings.shortcuts().constFind(key.identifier);
            if (chord == m_settings.shortcuts().cend())
                continue;
            const QList<HotKeyBinding> bindings = HotKeyCoordinator::bindings(key, *chord, m_settings.shortcuts());
            // A companion this chord does not bind goes first, so its old chord neither stays
            // active nor holds the combination another binding now asks for.
            for (const QString &companion : key.companionIdentifiers) {
                if (std::none_of(bindings.cbegin(), bindings.cend(), [&](const HotKeyBinding &b) { return b.identifier == companion; }))
                    m_registrar.unregisterHotKey(companion);
            }
            for (const HotKeyBinding &binding : bindings) {
                try {
                    m_registrar.registerHotKey(binding.identifier, binding.chord, binding.handler);
                } catch (const TavikError &) {
                    QSet<QString> conflicts = m_settings.shortcutConflicts();
                    conflicts.insert(key.identifier);
                    m_settings.setShortcutConflicts(conflicts);
                    // Leaves only this hot key's loop: bindings it registered before the refusal
                    // stay, and the next key is still handled.
                    break;
                }
            }
        }
    }
}

QList<HotKeyBinding> HotKeyCoordinator::bindings(const ModuleHotKey &key, const KeyChord &chord,
                                                const QMap<QString, KeyChord> &table)
{
    QList<HotKeyBinding> result;
    for (HotKeyBinding binding : key.bindings(chord)) {
        // The hot key's own binding is taken as the module gives it, since its chord was already
        // passed in; the table is consulted only for companions. If a module gives a companion
        // Alt+2 and the table holds Alt+5 for it, the result has Alt+5.
        if (binding.identifier != key.identifier) {
            const auto chosen = table.constFind(binding.identifier);
            if (chosen != table.cend() && isCleared(*chosen))
                continue;
            if (chosen != table.cend())
                binding.chord = *chosen;
        }
        result.append(std::move(binding));
    }
    return result;
}
