// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyChanges.h"

#include "AppSettings.h"
#include "HotKeyRegistering.h"
#include "TavikError.h"

#include <algorithm>

namespace
{
// Only the four modifiers decide whether two chords are one hot key.
bool sameHotKey(const KeyChord &a, const KeyChord &b)
{
    return a.keyCode == b.keyCode && (a.modifiersRawValue & KeyChord::modifierMask) == (b.modifiersRawValue & KeyChord::modifierMask);
}

// The result points into the given list, so the caller must keep that list alive and unchanged
// while using it. It is null when no binding has the identifier.
const HotKeyBinding *findBinding(const QList<HotKeyBinding> &bindings, const QString &identifier)
{
    const auto found = std::find_if(bindings.cbegin(), bindings.cend(), [&](const HotKeyBinding &b) { return b.identifier == identifier; });
    return found == bindings.cend() ? nullptr : &*found;
}
} // namespace

HotKeyChanges::HotKeyChanges(HotKeyRegistering &registrar, AppSettings &settings, HotKeyCoordinator::Groups groups, QObject *parent)
    : QObject(parent)
    , m_registrar(registrar)
    , m_settings(settings)
    , m_groups(std::move(groups))
{
    // Both settings signals are forwarded as one, so whoever shows chords or conflicts needs a
    // single connection, and changes made to the settings elsewhere are reported as well.
    connect(&settings, &AppSettings::shortcutsChanged, this, &HotKeyChanges::chordsChanged);
    connect(&settings, &AppSettings::shortcutConflictsChanged, this, &HotKeyChanges::chordsChanged);
}

// Works in three stages: checks that touch nothing, registration that can still be rolled back,
// and then the commit to the settings. Every refusal returns before the commit, so the stored
// table and conflicts are written only for an accepted change.
HotKeyChanges::Outcome HotKeyChanges::change(const QString &identifier, const std::optional<KeyChord> &chord)
{
    // Held for the whole call because the owner found next is a pair of pointers into this list.
    const QList<HotKeyCoordinator::Group> groups = m_groups();
    const Owner found = owner(groups, identifier);
    // An identifier no group knows is not accepted and has an empty reason, so callers must not
    // take an empty reason alone as success.
    if (!found.key)
        return {};
    // A chord without a modifier is the stored mark of a cleared companion, so it is refused as a
    // chosen chord. Clearing is asked for by passing no chord.
    if (chord && HotKeyCoordinator::isCleared(*chord))
        return {false, refusal(TavikError::invalidShortcut())};
    const ModuleHotKey &key = *found.key;

    // The old table is kept beside the edited copy because the bindings of both are compared
    // below. A cleared companion needs an entry of its own there: with none, it would fall back to
    // the chord its module gives.
    const ShortcutTable before = m_settings.shortcuts();
    ShortcutTable after = before;
    if (chord)
        after.insert(identifier, *chord);
    else if (identifier != key.identifier)
        after.insert(identifier, KeyChord{});
    else
        after.remove(identifier);
    // The search uses the edited table, so companions are compared on the chords they would have
    // after the change. It covers stopped modules too, whose chords stay reserved although nothing
    // is registered for them.
    if (chord) {
        const QString name = holder(groups, after, identifier, *chord);
        if (!name.isEmpty())
            return {false, chord->displayText() + QStringLiteral(" is used by ") + name + QLatin1Char('.')};
    }

    // For a stopped module both lists stay empty, so the loops below register and unregister
    // nothing, and a given chord is only probed.
    const bool isRunning = found.group->isRunning;
    const QList<HotKeyBinding> old = isRunning ? bindings(key, before) : QList<HotKeyBinding>{};
    const QList<HotKeyBinding> next = isRunning ? bindings(key, after) : QList<HotKeyBinding>{};
    // A chord that nothing registers now is grabbed once all the same, so a taken one is refused.
    const bool registersIt = chord && findBinding(next, identifier);
    // Three cases: a chord that the new bindings use is registered for real, a chord they do not
    // use is probed, and clearing has nothing to try. The settings are still untouched here, so a
    // refusal needs no undoing in them.
    const std::optional<QString> refused = registersIt ? registerChanged(old, next) : chord ? probe(*chord) : std::nullopt;
    if (refused)
        return {false, *refused};

    // Done only once the new chords are held. Clearing a hot key takes it out of the table, which
    // empties the new list, so its companions are unregistered along with it.
    for (const HotKeyBinding &binding : old) {
        if (!findBinding(next, binding.identifier))
            m_registrar.unregisterHotKey(binding.identifier);
    }
    // The bindings that did not change are tried again: an earlier apply may have been refused them.
    bool isComplete = true;
    for (const HotKeyBinding &binding : next) {
        try {
            m_registrar.registerHotKey(binding.identifier, binding.chord, binding.handler);
        } catch (const TavikError &) {
            // A refusal at this point no longer undoes the change. It marks the hot key as
            // conflicted, and the remaining bindings are still tried.
            isComplete = false;
        }
    }
    m_settings.setChosenShortcuts(after);
    QSet<QString> conflicts = m_settings.shortcutConflicts();
    // Conflicts are kept under the hot key's identifier, even when the refused binding belongs to
    // a companion.
    if (isComplete)
        conflicts.remove(key.identifier);
    else
        conflicts.insert(key.identifier);
    m_settings.setShortcutConflicts(conflicts);
    return {true, {}};
}

// Runs two passes, because the order of the identifiers can block a reset. If A's default is held
// by B and B's own default is free, A is refused first, B moves away, and the second pass gives A
// its chord. Only refusals of the second pass are reported.
QStringList HotKeyChanges::resetToDefaults(const QStringList &identifiers)
{
    auto reset = [this](const QString &identifier) -> Outcome {
        const QList<HotKeyCoordinator::Group> groups = m_groups();
        const Owner found = owner(groups, identifier);
        if (!found.key)
            return {};
        const ShortcutTable &defaults = AppSettings::defaultShortcuts();
        // A hot key without an entry in the default table is reset by clearing it.
        if (identifier == found.key->identifier)
            return change(identifier, defaults.contains(identifier) ? std::optional(defaults.value(identifier)) : std::nullopt);
        // A companion's default is the one its module gives; it then follows the hot key's chord.
        const KeyChord main = m_settings.shortcuts().value(found.key->identifier, defaults.value(found.key->identifier));
        const auto bindings = found.key->bindings(main);
        const HotKeyBinding *binding = findBinding(bindings, identifier);
        const Outcome outcome = change(identifier, binding ? std::optional(binding->chord) : std::nullopt);
        // The change has just stored the companion's chord, or the cleared mark, as if the user
        // had chosen it. Removing that entry lets the companion follow its hot key again.
        if (outcome.isAccepted) {
            ShortcutTable table = m_settings.shortcuts();
            table.remove(identifier);
            m_settings.setChosenShortcuts(table);
        }
        return outcome;
    };
    // A chord another of these still holds is free once that one is back on its own: try once more.
    QStringList refused;
    for (const QString &identifier : identifiers) {
        if (!reset(identifier).isAccepted)
            refused.append(identifier);
    }
    QStringList reasons;
    for (const QString &identifier : std::as_const(refused)) {
        const Outcome outcome = reset(identifier);
        // A refusal without a reason, as for an unknown identifier, adds nothing to the list.
        if (!outcome.isAccepted && !outcome.reason.isEmpty())
            reasons.append(outcome.reason);
    }
    return reasons;
}

std::optional<KeyChord> HotKeyChanges::chord(const QString &identifier) const
{
    const ShortcutTable &table = m_settings.shortcuts();
    const auto stored = table.constFind(identifier);
    const QList<HotKeyCoordinator::Group> groups = m_groups();
    const Owner found = owner(groups, identifier);
    // Only a companion without an entry of its own goes on to the module's bindings. For
    // everything else the table decides, and a missing or cleared entry means no chord.
    if (!found.key || identifier == found.key->identifier || stored != table.cend()) {
        if (stored == table.cend() || HotKeyCoordinator::isCleared(*stored))
            return std::nullopt;
        return *stored;
    }
    // When the hot key has no stored chord, its default chord is used to work out the companion's.
    const KeyChord main = table.value(found.key->identifier, AppSettings::defaultShortcuts().value(found.key->identifier));
    // Kept while the binding found in it is read: a temporary list is gone before the branch.
    const auto bindings = found.key->bindings(main);
    if (const HotKeyBinding *binding = findBinding(bindings, identifier))
        return binding->chord;
    return std::nullopt;
}

QString HotKeyChanges::changeChord(const QString &identifier, const QVariant &chord)
{
    // Any value that does not hold exactly a KeyChord, QML's null included, becomes no chord and
    // therefore clears the hot key.
    const std::optional<KeyChord> value =
        chord.metaType() == QMetaType::fromType<KeyChord>() ? std::optional(chord.value<KeyChord>()) : std::nullopt;
    return change(identifier, value).reason;
}

QVariant HotKeyChanges::chordValue(const QString &identifier) const
{
    const std::optional<KeyChord> value = chord(identifier);
    return value ? QVariant::fromValue(*value) : QVariant();
}

bool HotKeyChanges::isConflicted(const QString &identifier) const
{
    return m_settings.shortcutConflicts().contains(identifier);
}

// Matches a companion to the hot key that lists it, so both lead to the same key. The returned
// pointers refer to the given list and are valid only as long as it is; both are null when nothing
// matches.
HotKeyChanges::Owner HotKeyChanges::owner(const QList<HotKeyCoordinator::Group> &groups, const QString &identifier)
{
    for (const HotKeyCoordinator::Group &group : groups) {
        for (const ModuleHotKey &key : group.keys) {
            if (key.identifier == identifier || key.companionIdentifiers.contains(identifier))
                return {&group, &key};
        }
    }
    return {};
}

QList<HotKeyBinding> HotKeyChanges::bindings(const ModuleHotKey &key, const ShortcutTable &table)
{
    const auto chord = table.constFind(key.identifier);
    return chord == table.cend() ? QList<HotKeyBinding>{} : HotKeyCoordinator::bindings(key, *chord, table);
}

QString HotKeyChanges::holder(const QList<HotKeyCoordinator::Group> &groups, const ShortcutTable &table, const QString &identifier,
                              const KeyChord &chord)
{
    for (const HotKeyCoordinator::Group &group : groups) {
        for (const ModuleHotKey &key : group.keys) {
            for (const HotKeyBinding &binding : bindings(key, table)) {
                // Only the binding being changed is skipped. The companions of the same hot key
                // still count, so a hot key cannot take a chord one of its own companions uses.
                if (binding.identifier != identifier && sameHotKey(binding.chord, chord))
                    return key.title.isEmpty() ? group.title : key.title;
            }
        }
    }
    return {};
}

QString HotKeyChanges::refusal(const TavikError &error)
{
    if (error.errorCase() == TavikError::Case::shortcutConflict)
        return error.text() + QStringLiteral(" is used by the window manager or another app.");
    return error.message();
}

// All or nothing for the bindings that differ. The refused binding itself needs no repair, because
// the registrar leaves its previous chord working; only those registered before it are put back.
std::optional<QString> HotKeyChanges::registerChanged(const QList<HotKeyBinding> &before, const QList<HotKeyBinding> &after)
{
    QList<HotKeyBinding> done;
    for (const HotKeyBinding &binding : after) {
        const HotKeyBinding *previous = findBinding(before, binding.identifier);
        // An unchanged chord is skipped, so it can neither cause a refusal here nor need
        // restoring.
        if (previous && previous->chord == binding.chord)
            continue;
        try {
            m_registrar.registerHotKey(binding.identifier, binding.chord, binding.handler);
            done.append(binding);
        } catch (const TavikError &error) {
            // What this change registered goes back to what it was.
            for (const HotKeyBinding &changed : std::as_const(done)) {
                // A failure to restore one binding is swallowed, so the others are still restored
                // and the caller gets the refusal that started it.
                try {
                    if (const HotKeyBinding *old = findBinding(before, changed.identifier))
                        m_registrar.registerHotKey(old->identifier, old->chord, old->handler);
                    else
                        m_registrar.unregisterHotKey(changed.identifier);
                } catch (const TavikError &) {
                }
            }
            return refusal(error);
        }
    }
    return std::nullopt;
}

std::optional<QString> HotKeyChanges::probe(const KeyChord &chord)
{
    try {
        // Registered without a handler, since the chord is held only until the release below. When
        // this throws, nothing was registered and there is nothing to release.
        m_registrar.registerHotKey(probeIdentifier, chord, {});
    } catch (const TavikError &error) {
        return refusal(error);
    }
    m_registrar.unregisterHotKey(probeIdentifier);
    return std::nullopt;
}

#include "moc_HotKeyChanges.cpp"
