// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed tables that go with the settings, and the steps that bring values stored by earlier
// versions up to date while the settings load.
#include "AppSettings.h"

#include "ModuleCatalog.h"

#include "defaults/UserDefaults.h"

#include <algorithm>

namespace
{
// Virtual key codes (ANSI positions) used by the tables.
enum KeyCode : quint32 {
    keyD = 2,
    keyF = 3,
    keyG = 5,
    keyZ = 6,
    keyC = 8,
    keyE = 14,
    keyT = 17,
    keyU = 32,
    keyI = 34,
    keyReturn = 36,
    keyJ = 38,
    keyK = 40,
    keyN = 45,
    keyTab = 48,
    keyDelete = 51,
    keyLeftArrow = 123,
    keyRightArrow = 124,
    keyDownArrow = 125,
    keyUpArrow = 126,
};

// The wider masks below are built on this one, so changing it also changes each chord that uses
// them, in the current, alternate and legacy tables alike.
constexpr quint64 controlOption = KeyChord::control | KeyChord::option;
constexpr quint64 shiftControlOption = KeyChord::shift | controlOption;
constexpr quint64 controlOptionCommand = controlOption | KeyChord::command;
constexpr quint64 optionCommand = KeyChord::option | KeyChord::command;
constexpr quint64 controlCommand = KeyChord::control | KeyChord::command;

// The switcher's chord before it moved to option alone.
constexpr KeyChord supersededSwitcherChord{keyTab, optionCommand};
// Has to match the key in defaultShortcuts(), because cleanUpShortcuts() uses it both to find the
// stored chord and to look up its replacement.
const QString switcherBinding = QStringLiteral("switcher");
// Bindings of features that no longer exist.
const QStringList droppedBindings{QStringLiteral("palette"), QStringLiteral("throwMode")};
} // namespace

// Built on the first call and shared by reference afterwards. Apart from "switcher", "vesk" and
// "shelf", each key is the raw value of a WindowAction. migrateShortcuts() looks defaults up by
// that raw value, so an action without an entry here would be given a default-constructed chord.
const ShortcutTable &AppSettings::defaultShortcuts()
{
    static const ShortcutTable table{
        {QStringLiteral("switcher"), {keyTab, KeyChord::option}},
        {QStringLiteral("vesk"), {keyN, optionCommand}},
        {QStringLiteral("shelf"), {keyF, optionCommand}},
        {QStringLiteral("leftHalf"), {keyLeftArrow, controlOption}},
        {QStringLiteral("rightHalf"), {keyRightArrow, controlOption}},
        {QStringLiteral("topHalf"), {keyUpArrow, controlOption}},
        {QStringLiteral("bottomHalf"), {keyDownArrow, controlOption}},
        {QStringLiteral("maximize"), {keyReturn, controlOption}},
        {QStringLiteral("restore"), {keyDelete, controlOption}},
        {QStringLiteral("center"), {keyC, controlOption}},
        {QStringLiteral("topLeft"), {keyU, controlOption}},
        {QStringLiteral("topRight"), {keyI, controlOption}},
        {QStringLiteral("bottomLeft"), {keyJ, controlOption}},
        {QStringLiteral("bottomRight"), {keyK, controlOption}},
        {QStringLiteral("leftThird"), {keyD, controlOption}},
        {QStringLiteral("centerThird"), {keyF, controlOption}},
        {QStringLiteral("rightThird"), {keyG, controlOption}},
        {QStringLiteral("leftTwoThirds"), {keyE, controlOption}},
        {QStringLiteral("rightTwoThirds"), {keyT, controlOption}},
        {QStringLiteral("previousDisplay"), {keyLeftArrow, controlOptionCommand}},
        {QStringLiteral("nextDisplay"), {keyRightArrow, controlOptionCommand}},
        {QStringLiteral("undo"), {keyZ, controlCommand}},
    };
    return table;
}

// Second chords for the two display moves, with Shift in place of Command. The legacy table used
// these same chords for topLeft and topRight, which now default to U and I.
const ShortcutTable &AppSettings::alternateShortcuts()
{
    static const ShortcutTable table{
        {QStringLiteral("previousDisplay"), {keyLeftArrow, shiftControlOption}},
        {QStringLiteral("nextDisplay"), {keyRightArrow, shiftControlOption}},
    };
    return table;
}

// The yardstick for migrateShortcuts(): a stored chord equal to its entry here counts as never
// changed by the user. The entries describe values already in users' settings, so they must not
// follow changes to defaultShortcuts(). Only maximize, restore, topLeft and topRight differ from
// the current defaults; for the others the replacement changes nothing.
const ShortcutTable &AppSettings::legacyDefaultShortcuts()
{
    static const ShortcutTable table{
        {QStringLiteral("leftHalf"), {keyLeftArrow, controlOption}},
        {QStringLiteral("rightHalf"), {keyRightArrow, controlOption}},
        {QStringLiteral("maximize"), {keyUpArrow, controlOption}},
        {QStringLiteral("restore"), {keyDownArrow, controlOption}},
        {QStringLiteral("center"), {keyC, controlOption}},
        {QStringLiteral("topLeft"), {keyLeftArrow, shiftControlOption}},
        {QStringLiteral("topRight"), {keyRightArrow, shiftControlOption}},
        {QStringLiteral("previousDisplay"), {keyLeftArrow, controlOptionCommand}},
        {QStringLiteral("nextDisplay"), {keyRightArrow, controlOptionCommand}},
        {QStringLiteral("undo"), {keyZ, controlCommand}},
    };
    return table;
}

// Has an entry for each SwipeDirection, so a table decoded over it with decodeSwipeActionTable()
// has no direction without an action.
const SwipeActionTable &AppSettings::defaultGestureSwipeActions()
{
    static const SwipeActionTable table{
        {SwipeDirection::left, WindowAction::leftHalf},
        {SwipeDirection::right, WindowAction::rightHalf},
        {SwipeDirection::up, WindowAction::maximize},
        {SwipeDirection::down, WindowAction::restore},
    };
    return table;
}

// Also covers all four directions, so consulting it first replaces each plain action: left gives
// leftThird instead of leftHalf, and up gives topHalf instead of maximize.
const SwipeActionTable &AppSettings::defaultGestureSwipeActionsShift()
{
    static const SwipeActionTable table{
        {SwipeDirection::left, WindowAction::leftThird},
        {SwipeDirection::right, WindowAction::rightThird},
        {SwipeDirection::up, WindowAction::topHalf},
        {SwipeDirection::down, WindowAction::bottomHalf},
    };
    return table;
}

const QList<ModuleID> &AppSettings::notchContentModules()
{
    static const QList<ModuleID> modules{ModuleID("media"), ModuleID("calendar"), ModuleID("cameraMirror")};
    return modules;
}

// Converts the old feature names to module ids, drops duplicates by way of the set, removes ids
// the catalogue does not list, then both stores and returns the result. If no id survives, an
// empty array is stored.
QSet<ModuleID> AppSettings::migrateLegacyModules(UserDefaults &defaults, const QStringList &legacyFeatures)
{
    const QList<ModuleID> converted = ModuleCatalog::legacyModuleIDs(legacyFeatures);
    QSet<ModuleID> modules(converted.cbegin(), converted.cend());
    // Stay inside the catalogue whatever the conversion hands back.
    for (auto it = modules.begin(); it != modules.end();) {
        // Only a kept id advances the iterator here; erase() already returns the next position, so
        // a further step would skip an element.
        if (ModuleCatalog::ids().contains(*it))
            ++it;
        else
            it = modules.erase(it);
    }
    QStringList names;
    for (const ModuleID &id : std::as_const(modules))
        names.append(id.rawValue);
    // A QSet has no fixed iteration order, so sorting makes the same modules give the same stored
    // list.
    std::sort(names.begin(), names.end());
    // The legacy key stays; from now on the current one exists, so this runs once.
    defaults.setStringArray(SettingsKeys::enabledModules, names);
    return modules;
}

// Reads the stored kind and replaces an old "icon" once. On the first run "icon" is rewritten and
// stillThumbnail returned; if the user picks icons later, the flag is set and "icon" is kept. A
// missing or unrecognised value gives stillThumbnail without being written back.
WindowPreviewKind AppSettings::migratePreviewKind(UserDefaults &defaults)
{
    const QString stored = defaults.string(SettingsKeys::windowPreviewKind).value_or(QStringLiteral("stillThumbnail"));
    WindowPreviewKind kind = WindowPreviewKind::stillThumbnail;
    if (stored == QLatin1String("icon") && !booleanReading(defaults, SettingsKeys::previewThumbnailMigration)) {
        // Icons were the default once; users who never chose them get still thumbnails.
        defaults.setString(SettingsKeys::windowPreviewKind, rawValue(WindowPreviewKind::stillThumbnail));
    } else if (stored == QLatin1String("icon")) {
        kind = WindowPreviewKind::icon;
    } else if (stored == QLatin1String("livePreview")) {
        kind = WindowPreviewKind::livePreview;
    }
    // Set on each call, even when nothing was rewritten, so that an "icon" stored from now on is
    // read as the user's choice.
    defaults.setBoolean(SettingsKeys::previewThumbnailMigration, true);
    return kind;
}

// Works on its own copy and needs no flag, since a second run finds nothing left to change. A
// switcher on Tab with Option and Command moves to Tab with Option; another chord stays, and a
// missing switcher entry is not added.
ShortcutTable AppSettings::cleanUpShortcuts(ShortcutTable table)
{
    const auto switcher = table.constFind(switcherBinding);
    if (switcher != table.cend() && *switcher == supersededSwitcherChord)
        table.insert(switcherBinding, defaultShortcuts().value(switcherBinding));
    for (const QString &binding : droppedBindings)
        table.remove(binding);
    return table;
}

// Brings the table to the current defaults in two passes: untouched legacy chords are replaced,
// then absent window actions are added. Only the flag is written to the defaults, so the caller
// has to keep the returned table; the next call returns its input as it is.
ShortcutTable AppSettings::migrateShortcuts(UserDefaults &defaults, ShortcutTable table)
{
    // Without this check, a window action removed from the table later would be added back on each
    // load.
    if (booleanReading(defaults, SettingsKeys::shortcutMigration))
        return table;

    const ShortcutTable &legacy = legacyDefaultShortcuts();
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
        // For example, maximize still on Control+Option+Up moves to Control+Option+Return, which
        // leaves Up for topHalf. The lookup is repeated for each key because insert() can
        // invalidate earlier iterators.
        const auto current = table.constFind(it.key());
        // A chord the user chose stays.
        if (current != table.cend() && *current == it.value())
            table.insert(it.key(), defaultShortcuts().value(it.key()));
    }
    // Only absent actions are filled in; an entry that is present keeps its chord, whatever it is.
    for (const WindowAction action : allCases<WindowAction>()) {
        const QString binding = rawValue(action);
        if (!table.contains(binding))
            table.insert(binding, defaultShortcuts().value(binding));
    }
    defaults.setBoolean(SettingsKeys::shortcutMigration, true);
    return table;
}
