// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"

#include "ModuleCatalog.h"

#include "defaults/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace
{
// Holds the user's settings in memory and mirrors them into a key-value store. The constructor
// loads every field, runs the migrations for older stored forms and ends by reconciling the notch
// contents, which needs both the module set and the contents in place. Afterwards a typical setter
// compares, assigns, emits its signal and then writes its key from the member. Module changes lead
// back into the reconciliation, and one flag keeps the two from calling each other without end.
// The raw-value forms at the end translate strings for QML and pass them on to the typed setters.
const ModuleID notchModule("vesk");

// Assigns and reports whether the value really changed.
template<typename T>
bool change(T &field, const T &value)
{
    // Without this test a slot that assigns the same value back would set off its own signal
    // again.
    if (field == value)
        return false;
    field = value;
    return true;
}

// A NaN gap assigned over a NaN gap is no change.
bool change(double &field, double value)
{
    // NaN never equals itself, so the template above would report a change on every NaN
    // assignment. This overload is the one chosen for the window gap, because a plain function
    // wins over a template on an equal match.
    if (field == value || (std::isnan(field) && std::isnan(value)))
        return false;
    field = value;
    return true;
}

QStringList sortedNames(const QSet<ModuleID> &modules)
{
    QStringList names;
    names.reserve(modules.size());
    for (const ModuleID &id : modules)
        names.append(id.rawValue);
    // A QSet has no fixed iteration order; sorting makes the same set give the same stored list
    // and the same QML list each time.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList sortedStrings(const QSet<QString> &strings)
{
    QStringList list(strings.cbegin(), strings.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// Unlike sortedNames, this keeps the given order, because the position in the notch contents
// carries meaning: the first entry is the main one.
QStringList names(const QList<ModuleID> &modules)
{
    QStringList list;
    list.reserve(modules.size());
    for (const ModuleID &id : modules)
        list.append(id.rawValue);
    return list;
}

// Duplicates collapse here, and the order of the input is lost.
QSet<QString> stringSet(const QStringList &strings)
{
    return QSet<QString>(strings.cbegin(), strings.cend());
}

// An absent key, data that is not a JSON object and a member that is not a string each give the
// whole fallback. Only a well-formed object reaches decodeSwipeActionTable, which gets the
// fallback too.
SwipeActionTable loadSwipeActions(const UserDefaults &defaults, const QString &key, const SwipeActionTable &fallback)
{
    const auto data = defaults.data(key);
    if (!data)
        return fallback;
    const auto members = AppSettings::decodeStringMap(*data);
    if (!members)
        return fallback;
    return decodeSwipeActionTable(*members, fallback);
}
} // namespace

AppSettings::AppSettings(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // Nothing can be connected yet, so signals sent by the reconciliation inside the load reach
    // nobody.
    load();
}

bool AppSettings::backingFileExists() const
{
    return m_defaults.backingFileExists();
}

void AppSettings::load()
{
    // Plain reads go through this const view; the migrations below get m_defaults itself, because
    // they may write to the store.
    const UserDefaults &stored = m_defaults;

    // The flag must be down before the final reconcileNotchContents(), which returns at once while
    // it is up.
    m_isReconcilingNotch = false;
    m_notchDisplayID.reset();
    m_shortcutConflicts.clear();

    m_didCompleteOnboarding = booleanReading(stored, SettingsKeys::didCompleteOnboarding);
    m_appearance = fromRawValue<AppearancePreference>(stored.string(SettingsKeys::appearance).value_or(QString()))
                       .value_or(AppearancePreference::system);
    m_clipboardMonitoringEnabled = stored.boolean(SettingsKeys::clipboardMonitoring).value_or(true);

    const auto storedModules = stored.stringArray(SettingsKeys::enabledModules);
    const auto legacyFeatures = stored.stringArray(SettingsKeys::legacyEnabledFeatures);
    // Taken from the two reads above, before migrateLegacyModules writes the current key. An empty
    // stored list counts as a choice too: the user may have switched everything off.
    m_hasStoredModuleChoice = storedModules.has_value() || legacyFeatures.has_value();

    const QList<ModuleID> &catalogue = ModuleCatalog::ids();
    m_enabledModules.clear();
    if (storedModules) {
        // Names outside the catalogue are dropped. A catalogue module that the stored list lacks
        // stays off, since the list is the user's full choice.
        for (const QString &raw : *storedModules) {
            const ModuleID id(raw);
            if (catalogue.contains(id))
                m_enabledModules.insert(id);
        }
    } else if (legacyFeatures) {
        // Reached only when the current key is absent, so a legacy list never overrides a newer
        // choice.
        m_enabledModules = migrateLegacyModules(m_defaults, *legacyFeatures);
    } else {
        // With neither key stored, every module in the catalogue starts enabled.
        m_enabledModules = QSet<ModuleID>(catalogue.cbegin(), catalogue.cend());
    }

    // Filtered by the reconciliation at the end of the load.
    m_notchContents.clear();
    if (const auto contents = stored.stringArray(SettingsKeys::notchContents)) {
        for (const QString &raw : *contents)
            m_notchContents.append(ModuleID(raw));
    } else {
        // With no stored list, the enabled notch-content modules are taken in their default order.
        for (const ModuleID &id : notchContentModules()) {
            if (m_enabledModules.contains(id))
                m_notchContents.append(id);
        }
    }

    // The gap may be stored as a whole number: an integer 12 loads as 12.0. No range check is made
    // here.
    if (const auto real = stored.real(SettingsKeys::windowGap))
        m_windowGap = *real;
    else if (const auto integer = stored.integer(SettingsKeys::windowGap))
        m_windowGap = double(*integer);
    else
        m_windowGap = defaultWindowGap;

    m_ignoredWindowSwitcherApps = stringSet(stored.stringArray(SettingsKeys::ignoredWindowSwitcherApps).value_or(QStringList()));

    m_windowPreviewKind = migratePreviewKind(m_defaults);

    // An empty optional compares unequal to the name, so an absent key and an unknown name both
    // give persistent. The resting style below works the same way.
    m_veskPresentationMode = stored.string(SettingsKeys::veskPresentationMode) == QLatin1String("onDemand")
        ? VeskPresentationMode::onDemand
        : VeskPresentationMode::persistent;
    m_notchDisplayID = stored.string(SettingsKeys::notchDisplayID);
    m_notchlessRestingStyle = stored.string(SettingsKeys::notchlessRestingStyle) == QLatin1String("hideUntilHover")
        ? NotchlessRestingStyle::hideUntilHover
        : NotchlessRestingStyle::fakeNotch;
    m_enhancedMediaDetectionEnabled = stored.boolean(SettingsKeys::enhancedMediaDetectionEnabled).value_or(true);
    m_gestureEnabled = stored.boolean(SettingsKeys::gestureEnabled).value_or(false);
    m_allowExternalURLCommands = booleanReading(stored, SettingsKeys::allowExternalURLCommands);

    // The app never writes a negative value; one from elsewhere is no set of flags.
    const auto modifier = stored.integer(SettingsKeys::gestureModifier);
    // The test for presence comes first, so an absent value is never dereferenced. A stored 0
    // passes and stays 0; only an absent or negative value gives the default.
    m_gestureModifier = modifier && *modifier >= 0 ? quint64(*modifier) : defaultGestureModifier;

    m_gestureSwipeActions = loadSwipeActions(stored, SettingsKeys::gestureSwipeActions, defaultGestureSwipeActions());
    m_gestureSwipeActionsShift =
        loadSwipeActions(stored, SettingsKeys::gestureSwipeActionsShift, defaultGestureSwipeActionsShift());

    // Undecodable data is left in the store until the next assignment replaces it.
    m_shortcuts = defaultShortcuts();
    // The defaults set above stay when the key is absent or its data does not decode. A decoded
    // table replaces them entirely, so a binding missing from it is not filled in from the
    // defaults here.
    if (const auto data = stored.data(SettingsKeys::shortcuts)) {
        if (const auto decoded = decodeShortcuts(*data)) {
            m_shortcuts = migrateShortcuts(m_defaults, cleanUpShortcuts(*decoded));
            // Compared with the table as decoded, so the key is rewritten only when the clean-up
            // or the migration altered something.
            if (m_shortcuts != *decoded)
                writeShortcuts();
        }
    }

    // Must come last: it reads m_enabledModules and m_notchContents and writes to the store.
    reconcileNotchContents();
}

// Setters: store (notifying on a real change), then write the key whatever happened.

void AppSettings::setDidCompleteOnboarding(bool completed)
{
    if (change(m_didCompleteOnboarding, completed))
        Q_EMIT didCompleteOnboardingChanged();
    // Writes the member, not the argument. If a slot on the signal assigned another value
    // meanwhile, the store gets that later value and agrees with memory. The other setters that
    // write a key follow the same pattern.
    m_defaults.setBoolean(SettingsKeys::didCompleteOnboarding, m_didCompleteOnboarding);
}

void AppSettings::setAppearance(AppearancePreference appearance)
{
    if (change(m_appearance, appearance))
        Q_EMIT appearanceChanged();
    m_defaults.setString(SettingsKeys::appearance, rawValue(m_appearance));
}

void AppSettings::setClipboardMonitoringEnabled(bool enabled)
{
    if (change(m_clipboardMonitoringEnabled, enabled))
        Q_EMIT clipboardMonitoringEnabledChanged();
    m_defaults.setBoolean(SettingsKeys::clipboardMonitoring, m_clipboardMonitoringEnabled);
}

// A call from outside stores the set and then reconciles. If that switches further modules off,
// reconcileNotchContents() calls back in here with the flag up, and the inner call stores the
// smaller set without starting a second round. Slots on enabledModulesChanged run before the
// contents have been brought in line.
void AppSettings::setEnabledModules(const QSet<ModuleID> &modules)
{
    if (change(m_enabledModules, modules))
        Q_EMIT enabledModulesChanged();
    writeEnabledModules();
    if (!m_isReconcilingNotch)
        reconcileNotchContents();
}

// A list that leaves out an enabled page holds only until the next reconciliation. With media and
// calendar enabled and the notch on, assigning [calendar] later becomes [calendar, media].
void AppSettings::setNotchContents(const QList<ModuleID> &contents)
{
    if (change(m_notchContents, contents))
        Q_EMIT notchContentsChanged();
    writeNotchContents();
}

// Belongs to the running reconciliation and is never written to the store.
void AppSettings::setIsReconcilingNotch(bool reconciling)
{
    if (change(m_isReconcilingNotch, reconciling))
        Q_EMIT isReconcilingNotchChanged();
}

void AppSettings::setWindowGap(double gap)
{
    if (change(m_windowGap, gap))
        Q_EMIT windowGapChanged();
    m_defaults.setReal(SettingsKeys::windowGap, m_windowGap);
}

void AppSettings::setShortcuts(const ShortcutTable &shortcuts)
{
    if (change(m_shortcuts, shortcuts))
        Q_EMIT shortcutsChanged();
    writeShortcuts();
}

void AppSettings::setChosenShortcuts(const ShortcutTable &shortcuts)
{
    // Set even when the table equals the current one, because confirming the present chords is a
    // choice as well. Plain setShortcuts() leaves this marker alone.
    m_defaults.setBoolean(SettingsKeys::shortcutMigration, true);
    setShortcuts(shortcuts);
}

void AppSettings::setIgnoredWindowSwitcherApps(const QSet<QString> &bundleIdentifiers)
{
    if (change(m_ignoredWindowSwitcherApps, bundleIdentifiers))
        Q_EMIT ignoredWindowSwitcherAppsChanged();
    // Sorted, so the stored list does not depend on the set's iteration order.
    m_defaults.setStringArray(SettingsKeys::ignoredWindowSwitcherApps, sortedStrings(m_ignoredWindowSwitcherApps));
}

void AppSettings::setWindowPreviewKind(WindowPreviewKind kind)
{
    if (change(m_windowPreviewKind, kind))
        Q_EMIT windowPreviewKindChanged();
    m_defaults.setString(SettingsKeys::windowPreviewKind, rawValue(m_windowPreviewKind));
}

void AppSettings::setVeskPresentationMode(VeskPresentationMode mode)
{
    if (change(m_veskPresentationMode, mode))
        Q_EMIT veskPresentationModeChanged();
    m_defaults.setString(SettingsKeys::veskPresentationMode, rawValue(m_veskPresentationMode));
}

void AppSettings::setNotchDisplayID(const std::optional<QString> &displayID)
{
    if (change(m_notchDisplayID, displayID))
        Q_EMIT notchDisplayIDChanged();
    // None is stored as a missing key, which the next load reads back as none.
    if (m_notchDisplayID)
        m_defaults.setString(SettingsKeys::notchDisplayID, *m_notchDisplayID);
    else
        m_defaults.remove(SettingsKeys::notchDisplayID);
}

void AppSettings::setNotchlessRestingStyle(NotchlessRestingStyle style)
{
    if (change(m_notchlessRestingStyle, style))
        Q_EMIT notchlessRestingStyleChanged();
    m_defaults.setString(SettingsKeys::notchlessRestingStyle, rawValue(m_notchlessRestingStyle));
}

void AppSettings::setEnhancedMediaDetectionEnabled(bool enabled)
{
    if (change(m_enhancedMediaDetectionEnabled, enabled))
        Q_EMIT enhancedMediaDetectionEnabledChanged();
    m_defaults.setBoolean(SettingsKeys::enhancedMediaDetectionEnabled, m_enhancedMediaDetectionEnabled);
}

void AppSettings::setGestureEnabled(bool enabled)
{
    if (change(m_gestureEnabled, enabled))
        Q_EMIT gestureEnabledChanged();
    m_defaults.setBoolean(SettingsKeys::gestureEnabled, m_gestureEnabled);
}

void AppSettings::setGestureModifier(quint64 flags)
{
    // The member keeps every bit, while the store gets only bits 16 to 31: 0x40001 stays so in
    // memory but is written as 0x40000 and loads as that next time. The written number is at most
    // 0xFFFF0000, so it is never negative and passes the check in load().
    if (change(m_gestureModifier, flags))
        Q_EMIT gestureModifierChanged();
    // The bits below 16 depend on the device (left or right key); only the flags themselves are kept.
    m_defaults.setInteger(SettingsKeys::gestureModifier, qint64(((m_gestureModifier >> 16) & 0xFFFF) << 16));
}

void AppSettings::setGestureSwipeActions(const SwipeActionTable &actions)
{
    if (change(m_gestureSwipeActions, actions))
        Q_EMIT gestureSwipeActionsChanged();
    persistSwipeActions(m_gestureSwipeActions, SettingsKeys::gestureSwipeActions);
}

void AppSettings::setGestureSwipeActionsShift(const SwipeActionTable &actions)
{
    if (change(m_gestureSwipeActionsShift, actions))
        Q_EMIT gestureSwipeActionsShiftChanged();
    persistSwipeActions(m_gestureSwipeActionsShift, SettingsKeys::gestureSwipeActionsShift);
}

void AppSettings::setAllowExternalURLCommands(bool allowed)
{
    if (change(m_allowExternalURLCommands, allowed))
        Q_EMIT allowExternalURLCommandsChanged();
    m_defaults.setBoolean(SettingsKeys::allowExternalURLCommands, m_allowExternalURLCommands);
}

// Has no write, unlike its neighbours: conflicts describe the running session, and load() clears
// them.
void AppSettings::setShortcutConflicts(const QSet<QString> &bindingIDs)
{
    if (change(m_shortcutConflicts, bindingIDs))
        Q_EMIT shortcutConflictsChanged();
}

void AppSettings::writeEnabledModules()
{
    m_defaults.setStringArray(SettingsKeys::enabledModules, sortedNames(m_enabledModules));
}

void AppSettings::writeNotchContents()
{
    m_defaults.setStringArray(SettingsKeys::notchContents, names(m_notchContents));
}

void AppSettings::writeShortcuts()
{
    m_defaults.setData(SettingsKeys::shortcuts, encodeShortcuts(m_shortcuts));
}

// Writes the form that loadSwipeActions reads back through decodeStringMap, so keys and values
// must both stay strings.
void AppSettings::persistSwipeActions(const SwipeActionTable &actions, const QString &key)
{
    QJsonObject object;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        object.insert(rawValue(it.key()), rawValue(it.value()));
    m_defaults.setData(key, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Works in two passes: first the module set is cut to fit the notch module, then the contents are
// rebuilt from that set. The flag stays up throughout, so the setters used on the way do not start
// it again.
void AppSettings::reconcileNotchContents()
{
    if (m_isReconcilingNotch)
        return;
    setIsReconcilingNotch(true);

    if (!m_enabledModules.contains(notchModule)) {
        // Works on a copy, so that the set can be compared with the current one and assigned in a
        // single step with one signal.
        QSet<ModuleID> modules = m_enabledModules;
        for (const ModuleID &id : notchContentModules())
            modules.remove(id);
        if (modules != m_enabledModules)
            setEnabledModules(modules);
    }

    // Read after the step above, which may have changed the set. With the notch off, contents
    // stays empty and the stored list is cleared with it.
    const bool notchOn = m_enabledModules.contains(notchModule);
    QList<ModuleID> contents;
    if (notchOn) {
        // A page listed twice would be shown twice; the first place counts.
        for (const ModuleID &id : std::as_const(m_notchContents)) {
            // Keeps the user's order and drops what is unknown, disabled or repeated. With media
            // and calendar enabled, [calendar, calendar, cameraMirror] becomes [calendar], and the
            // loop below then appends media, giving [calendar, media].
            if (notchContentModules().contains(id) && m_enabledModules.contains(id) && !contents.contains(id))
                contents.append(id);
        }
        for (const ModuleID &id : notchContentModules()) {
            if (m_enabledModules.contains(id) && !contents.contains(id))
                contents.append(id);
        }
    }
    if (contents != m_notchContents)
        setNotchContents(contents);

    // A module set is written only once one is stored: the default set of a first start is no
    // choice, and storing it would make later starts read it as the user's.
    if (m_defaults.stringArray(SettingsKeys::enabledModules))
        writeEnabledModules();
    // Written even when nothing changed, so that contents filled in from the defaults during the
    // load are stored as well.
    writeNotchContents();
    // Every path past the first check must reach this line; with the flag left up, later
    // reconciliations would return at once.
    setIsReconcilingNotch(false);
}

void AppSettings::setMainNotchContent(const ModuleID &module)
{
    // The index is -1 for an absent module and 0 for one already in front; neither case writes or
    // signals.
    const qsizetype index = m_notchContents.indexOf(module);
    if (index <= 0)
        return;
    // Editing a copy also keeps the argument valid if it refers to an element of m_notchContents.
    // For cameraMirror, [media, calendar, cameraMirror] becomes [cameraMirror, media, calendar].
    QList<ModuleID> contents = m_notchContents;
    contents.removeAt(index);
    contents.prepend(module);
    setNotchContents(contents);
}

// Tests the kind actually stored, one after the other, so a flag written as a number or a word by
// another tool still reads sensibly. "Yes" and 2 are true, while the strings "2" and "on" are
// false.
bool AppSettings::booleanReading(const UserDefaults &defaults, const QString &key)
{
    const auto stored = defaults.value(key);
    if (!stored)
        return false;
    if (const bool *boolean = std::get_if<bool>(&*stored))
        return *boolean;
    if (const qint64 *integer = std::get_if<qint64>(&*stored))
        return *integer != 0;
    if (const double *real = std::get_if<double>(&*stored))
        return *real != 0.0;
    if (const QString *string = std::get_if<QString>(&*stored)) {
        return string->compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || string->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *string == QLatin1String("1");
    }
    return false;
}

// All or nothing: one invalid chord rejects the whole table, and load() then keeps the defaults.
// An empty object is valid and gives an empty table, which is how a user with every shortcut
// cleared is told apart from unreadable data.
std::optional<ShortcutTable> AppSettings::decodeShortcuts(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ShortcutTable table;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto chord = KeyChord::fromJson(it.value());
        if (!chord)
            return std::nullopt;
        table.insert(it.key(), *chord);
    }
    return table;
}

// The inverse of decodeShortcuts. Bindings left out of the table are simply absent from the
// object, with no marker for a cleared chord.
QByteArray AppSettings::encodeShortcuts(const ShortcutTable &table)
{
    QJsonObject object;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QMap<QString, QString>> AppSettings::decodeStringMap(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QMap<QString, QString> members;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One member of another kind rejects the whole map, so the caller falls back to a complete
        // table instead of a partly read one.
        if (!it.value().isString())
            return std::nullopt;
        members.insert(it.key(), it.value().toString());
    }
    return members;
}

// QML-facing forms.

void AppSettings::setAppearanceRawValue(const QString &raw)
{
    // An unknown name ends here with no write and no signal, and the current value stays. The
    // other raw-value setters do the same.
    if (const auto appearance = fromRawValue<AppearancePreference>(raw))
        setAppearance(*appearance);
}

QStringList AppSettings::enabledModuleNames() const
{
    return sortedNames(m_enabledModules);
}

QStringList AppSettings::notchContentNames() const
{
    return names(m_notchContents);
}

QStringList AppSettings::ignoredWindowSwitcherAppNames() const
{
    return sortedStrings(m_ignoredWindowSwitcherApps);
}

// What QML reads back can differ from what it assigned: ["b", "a", "b"] is kept as a set and
// returned as ["a", "b"].
void AppSettings::setIgnoredWindowSwitcherAppNames(const QStringList &bundleIdentifiers)
{
    setIgnoredWindowSwitcherApps(stringSet(bundleIdentifiers));
}

void AppSettings::setWindowPreviewKindRawValue(const QString &raw)
{
    if (const auto kind = fromRawValue<WindowPreviewKind>(raw))
        setWindowPreviewKind(*kind);
}

void AppSettings::setVeskPresentationModeRawValue(const QString &raw)
{
    if (const auto mode = fromRawValue<VeskPresentationMode>(raw))
        setVeskPresentationMode(*mode);
}

void AppSettings::setNotchDisplayIDText(const QString &displayID)
{
    // QML has no optional string, so empty text stands for none here, matching what
    // notchDisplayIDText() returns.
    setNotchDisplayID(displayID.isEmpty() ? std::nullopt : std::optional(displayID));
}

void AppSettings::setNotchlessRestingStyleRawValue(const QString &raw)
{
    if (const auto style = fromRawValue<NotchlessRestingStyle>(raw))
        setNotchlessRestingStyle(*style);
}

// Sorted, so QML sees a steady order although the conflicts are kept in a set.
QStringList AppSettings::shortcutConflictNames() const
{
    return sortedStrings(m_shortcutConflicts);
}

#include "moc_AppSettings.cpp"
