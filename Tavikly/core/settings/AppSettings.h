// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppearancePreference.h"
#include "KeyChord.h"
#include "ModuleID.h"
#include "NotchlessRestingStyle.h"
#include "VeskPresentationMode.h"
#include "WindowGestureMonitoring.h"
#include "WindowPreviewKind.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class UserDefaults;

//! Binding id ("leftHalf", "switcher", …) to its chord.
using ShortcutTable = QMap<QString, KeyChord>;

//! The keys the settings keep in the user's defaults. Their names and kinds are a stored format.
namespace SettingsKeys
{
inline constexpr QLatin1String didCompleteOnboarding{"didCompleteOnboarding"}; // Boolean
inline constexpr QLatin1String appearance{"appearance"}; // string
inline constexpr QLatin1String clipboardMonitoring{"clipboardMonitoring"}; // Boolean
inline constexpr QLatin1String enabledModules{"enabledModules.v2"}; // strings, sorted
inline constexpr QLatin1String notchContents{"notch.contents.v1"}; // strings, in order
inline constexpr QLatin1String windowGap{"windowGap"}; // real
inline constexpr QLatin1String shortcuts{"shortcuts.v1"}; // data: JSON object of chords
inline constexpr QLatin1String ignoredWindowSwitcherApps{"switcher.ignoredApps.v1"}; // strings, sorted
inline constexpr QLatin1String windowPreviewKind{"switcher.previewKind.v1"}; // string
inline constexpr QLatin1String veskPresentationMode{"vesk.presentationMode.v1"}; // string
inline constexpr QLatin1String notchDisplayID{"vesk.displayID.v1"}; // string, removed for none
inline constexpr QLatin1String notchlessRestingStyle{"vesk.notchlessRestingStyle.v1"}; // string
inline constexpr QLatin1String enhancedMediaDetectionEnabled{"media.enhancedDetectionEnabled.v1"}; // Boolean
inline constexpr QLatin1String gestureEnabled{"windowGestures.enabled.v1"}; // Boolean
inline constexpr QLatin1String gestureModifier{"windowGestures.modifier.v1"}; // integer, bits 16–31
inline constexpr QLatin1String gestureSwipeActions{"windowGestures.swipeActions.v1"}; // data: JSON object
inline constexpr QLatin1String gestureSwipeActionsShift{"windowGestures.swipeActionsShift.v1"}; // data: JSON object
inline constexpr QLatin1String allowExternalURLCommands{"urlCommands.allowWithoutAsking.v1"}; // Boolean

// Read or written only by the one-time migrations.
inline constexpr QLatin1String legacyEnabledFeatures{"enabledFeatures.v1"}; // strings, read only
inline constexpr QLatin1String previewThumbnailMigration{"switcher.previewThumbnailMigration.v2"}; // Boolean
inline constexpr QLatin1String shortcutMigration{"shortcuts.rectangleMigration.v1"}; // Boolean
} // namespace SettingsKeys

/*!
 * \brief Every user setting, kept in the user's defaults.
 *
 * Creating it loads every key (absent or wrong-kind values give the defaults), brings values of
 * older versions up to date, and reconciles the notch contents with the enabled modules. After
 * that every assignment writes its key at once, also when the value did not change; the change
 * signals fire only on real changes. Stored enumerations use their case names, and a stored name
 * that is not a case gives the default. Nothing else writes these keys. Main thread only.
 *
 * The fixed tables that go with the settings (default shortcuts, their alternates, the default
 * swipe tables and the modules that can be notch contents) are static and built on first use.
 */
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasStoredModuleChoice READ hasStoredModuleChoice CONSTANT)
    Q_PROPERTY(bool didCompleteOnboarding READ didCompleteOnboarding WRITE setDidCompleteOnboarding NOTIFY didCompleteOnboardingChanged)
    Q_PROPERTY(QString appearance READ appearanceRawValue WRITE setAppearanceRawValue NOTIFY appearanceChanged)
    Q_PROPERTY(bool clipboardMonitoringEnabled READ clipboardMonitoringEnabled WRITE setClipboardMonitoringEnabled NOTIFY clipboardMonitoringEnabledChanged)
    Q_PROPERTY(QStringList enabledModules READ enabledModuleNames NOTIFY enabledModulesChanged)
    Q_PROPERTY(QStringList notchContents READ notchContentNames NOTIFY notchContentsChanged)
    Q_PROPERTY(double windowGap READ windowGap WRITE setWindowGap NOTIFY windowGapChanged)
    Q_PROPERTY(QStringList ignoredWindowSwitcherApps READ ignoredWindowSwitcherAppNames WRITE setIgnoredWindowSwitcherAppNames NOTIFY ignoredWindowSwitcherAppsChanged)
    Q_PROPERTY(QString windowPreviewKind READ windowPreviewKindRawValue WRITE setWindowPreviewKindRawValue NOTIFY windowPreviewKindChanged)
    Q_PROPERTY(QString veskPresentationMode READ veskPresentationModeRawValue WRITE setVeskPresentationModeRawValue NOTIFY veskPresentationModeChanged)
    Q_PROPERTY(QString notchDisplayID READ notchDisplayIDText WRITE setNotchDisplayIDText NOTIFY notchDisplayIDChanged)
    Q_PROPERTY(QString notchlessRestingStyle READ notchlessRestingStyleRawValue WRITE setNotchlessRestingStyleRawValue NOTIFY notchlessRestingStyleChanged)
    Q_PROPERTY(bool enhancedMediaDetectionEnabled READ enhancedMediaDetectionEnabled WRITE setEnhancedMediaDetectionEnabled NOTIFY enhancedMediaDetectionEnabledChanged)
    Q_PROPERTY(bool gestureEnabled READ gestureEnabled WRITE setGestureEnabled NOTIFY gestureEnabledChanged)
    Q_PROPERTY(quint64 gestureModifier READ gestureModifier WRITE setGestureModifier NOTIFY gestureModifierChanged)
    Q_PROPERTY(bool allowExternalURLCommands READ allowExternalURLCommands WRITE setAllowExternalURLCommands NOTIFY allowExternalURLCommandsChanged)
    Q_PROPERTY(QStringList shortcutConflicts READ shortcutConflictNames NOTIFY shortcutConflictsChanged)

public:
    static constexpr double defaultWindowGap = 8.0;
    static constexpr quint64 defaultGestureModifier = KeyChord::control;

    //! Loads every setting from \a defaults, which must outlive the settings. Never fails.
    explicit AppSettings(UserDefaults &defaults, QObject *parent = nullptr);

    //! The store the settings live in.
    [[nodiscard]] UserDefaults &defaults() const { return m_defaults; }
    //! Whether the store's file exists; a store without a file never has one.
    [[nodiscard]] bool backingFileExists() const;

    //! Whether the store held a choice of modules (current or legacy key) when the settings loaded.
    [[nodiscard]] bool hasStoredModuleChoice() const { return m_hasStoredModuleChoice; }

    [[nodiscard]] bool didCompleteOnboarding() const { return m_didCompleteOnboarding; }
    void setDidCompleteOnboarding(bool completed);

    [[nodiscard]] AppearancePreference appearance() const { return m_appearance; }
    void setAppearance(AppearancePreference appearance);

    [[nodiscard]] bool clipboardMonitoringEnabled() const { return m_clipboardMonitoringEnabled; }
    void setClipboardMonitoringEnabled(bool enabled);

    [[nodiscard]] const QSet<ModuleID> &enabledModules() const { return m_enabledModules; }
    //! Also reconciles the notch contents (unless a reconciliation is under way).
    void setEnabledModules(const QSet<ModuleID> &modules);

    [[nodiscard]] const QList<ModuleID> &notchContents() const { return m_notchContents; }
    //! Stores the list as given; it is not reconciled.
    void setNotchContents(const QList<ModuleID> &contents);

    [[nodiscard]] bool isReconcilingNotch() const { return m_isReconcilingNotch; }

    //! In points, stored as given; frames make it safe where they are computed.
    [[nodiscard]] double windowGap() const { return m_windowGap; }
    void setWindowGap(double gap);

    [[nodiscard]] const ShortcutTable &shortcuts() const { return m_shortcuts; }
    //! Writes the whole table; changing one chord is an assignment of the whole table.
    void setShortcuts(const ShortcutTable &shortcuts);
    /*!
     * The table as the user chose it in the app: written as setShortcuts writes it, and marked
     * as needing no migration, so that a chord the user cleared (left out of the table) or chose
     * (even one that once was a default) stays as chosen at the next start.
     */
    void setChosenShortcuts(const ShortcutTable &shortcuts);

    [[nodiscard]] const QSet<QString> &ignoredWindowSwitcherApps() const { return m_ignoredWindowSwitcherApps; }
    void setIgnoredWindowSwitcherApps(const QSet<QString> &bundleIdentifiers);

    [[nodiscard]] WindowPreviewKind windowPreviewKind() const { return m_windowPreviewKind; }
    void setWindowPreviewKind(WindowPreviewKind kind);

    [[nodiscard]] VeskPresentationMode veskPresentationMode() const { return m_veskPresentationMode; }
    void setVeskPresentationMode(VeskPresentationMode mode);

    //! The display the notch is placed on, or none for automatic placement.
    [[nodiscard]] const std::optional<QString> &notchDisplayID() const { return m_notchDisplayID; }
    //! None removes the key.
    void setNotchDisplayID(const std::optional<QString> &displayID);

    [[nodiscard]] NotchlessRestingStyle notchlessRestingStyle() const { return m_notchlessRestingStyle; }
    void setNotchlessRestingStyle(NotchlessRestingStyle style);

    [[nodiscard]] bool enhancedMediaDetectionEnabled() const { return m_enhancedMediaDetectionEnabled; }
    void setEnhancedMediaDetectionEnabled(bool enabled);

    [[nodiscard]] bool gestureEnabled() const { return m_gestureEnabled; }
    void setGestureEnabled(bool enabled);

    //! Modifier flags as assigned; only bits 16 to 31 (the device-independent ones) are written.
    [[nodiscard]] quint64 gestureModifier() const { return m_gestureModifier; }
    void setGestureModifier(quint64 flags);

    [[nodiscard]] const SwipeActionTable &gestureSwipeActions() const { return m_gestureSwipeActions; }
    void setGestureSwipeActions(const SwipeActionTable &actions);

    //! The swipe table used while shift is held.
    [[nodiscard]] const SwipeActionTable &gestureSwipeActionsShift() const { return m_gestureSwipeActionsShift; }
    void setGestureSwipeActionsShift(const SwipeActionTable &actions);

    [[nodiscard]] bool allowExternalURLCommands() const { return m_allowExternalURLCommands; }
    void setAllowExternalURLCommands(bool allowed);

    //! Binding ids whose chords could not be registered at the last application; never stored.
    [[nodiscard]] const QSet<QString> &shortcutConflicts() const { return m_shortcutConflicts; }
    void setShortcutConflicts(const QSet<QString> &bindingIDs);

    //! Moves \a module to the front of the notch contents; nothing happens when it is absent or first.
    void setMainNotchContent(const ModuleID &module);
    Q_INVOKABLE void setMainNotchContent(const QString &module) { setMainNotchContent(ModuleID(module)); }

    /*!
     * \brief Brings the enabled modules and the notch contents in line.
     *
     * Without the notch module the notch-content modules are switched off and the contents are
     * empty; otherwise the contents keep their enabled notch-content modules in order, once each,
     * and gain the newly enabled ones in their default order. The contents are written every time,
     * the module set whenever one is stored (the defaults of a first start are no choice).
     */
    void reconcileNotchContents();

    //! Writes \a actions under \a key as a JSON object of direction names to action names.
    void persistSwipeActions(const SwipeActionTable &actions, const QString &key);

    // The fixed tables.
    //! The 22 default chords: the switcher, the notch, the shelf and every window action.
    [[nodiscard]] static const ShortcutTable &defaultShortcuts();
    //! The display moves' default second chords (action raw value to chord); a user's own is kept in the shortcut table under "<action>.alternate".
    [[nodiscard]] static const ShortcutTable &alternateShortcuts();
    //! Chords that earlier versions shipped as defaults and that are replaced where still in use.
    [[nodiscard]] static const ShortcutTable &legacyDefaultShortcuts();
    [[nodiscard]] static const SwipeActionTable &defaultGestureSwipeActions();
    [[nodiscard]] static const SwipeActionTable &defaultGestureSwipeActionsShift();
    //! The modules that can be notch contents, in their default order: media, calendar, cameraMirror.
    [[nodiscard]] static const QList<ModuleID> &notchContentModules();

    // Reading and writing the stored forms.
    /*!
     * \brief The lenient Boolean reading of \a key.
     *
     * A Boolean reads as itself; a number is true unless it is zero; a string is true when it is
     * "YES", "true" (in any letter case) or "1", and false otherwise; anything else, or nothing, is false.
     */
    [[nodiscard]] static bool booleanReading(const UserDefaults &defaults, const QString &key);
    //! The table of a stored shortcut value, or nothing unless every member is a valid chord.
    [[nodiscard]] static std::optional<ShortcutTable> decodeShortcuts(const QByteArray &data);
    [[nodiscard]] static QByteArray encodeShortcuts(const ShortcutTable &table);
    //! The members of a stored swipe table, or nothing unless it is an object of strings.
    [[nodiscard]] static std::optional<QMap<QString, QString>> decodeStringMap(const QByteArray &data);

    // The migrations the load runs, in load order.
    //! The current module set for a legacy feature list; writes it as the current key.
    static QSet<ModuleID> migrateLegacyModules(UserDefaults &defaults, const QStringList &legacyFeatures);
    //! The preview kind to load; turns a legacy "icon" into a still thumbnail once.
    static WindowPreviewKind migratePreviewKind(UserDefaults &defaults);
    //! Replaces the superseded switcher chord and drops bindings of removed features.
    [[nodiscard]] static ShortcutTable cleanUpShortcuts(ShortcutTable table);
    //! Once: replaces superseded default chords still in use and adds missing window actions.
    static ShortcutTable migrateShortcuts(UserDefaults &defaults, ShortcutTable table);

    // For QML, which reads raw values; names that are not cases are ignored.
    [[nodiscard]] QString appearanceRawValue() const { return rawValue(m_appearance); }
    void setAppearanceRawValue(const QString &raw);
    [[nodiscard]] QStringList enabledModuleNames() const;
    [[nodiscard]] QStringList notchContentNames() const;
    [[nodiscard]] QStringList ignoredWindowSwitcherAppNames() const;
    void setIgnoredWindowSwitcherAppNames(const QStringList &bundleIdentifiers);
    [[nodiscard]] QString windowPreviewKindRawValue() const { return rawValue(m_windowPreviewKind); }
    void setWindowPreviewKindRawValue(const QString &raw);
    [[nodiscard]] QString veskPresentationModeRawValue() const { return rawValue(m_veskPresentationMode); }
    void setVeskPresentationModeRawValue(const QString &raw);
    //! Empty for none.
    [[nodiscard]] QString notchDisplayIDText() const { return m_notchDisplayID.value_or(QString()); }
    void setNotchDisplayIDText(const QString &displayID);
    [[nodiscard]] QString notchlessRestingStyleRawValue() const { return rawValue(m_notchlessRestingStyle); }
    void setNotchlessRestingStyleRawValue(const QString &raw);
    [[nodiscard]] QStringList shortcutConflictNames() const;

Q_SIGNALS:
    void didCompleteOnboardingChanged();
    void appearanceChanged();
    void clipboardMonitoringEnabledChanged();
    void enabledModulesChanged();
    void notchContentsChanged();
    void isReconcilingNotchChanged();
    void windowGapChanged();
    void shortcutsChanged();
    void ignoredWindowSwitcherAppsChanged();
    void windowPreviewKindChanged();
    void veskPresentationModeChanged();
    void notchDisplayIDChanged();
    void notchlessRestingStyleChanged();
    void enhancedMediaDetectionEnabledChanged();
    void gestureEnabledChanged();
    void gestureModifierChanged();
    void gestureSwipeActionsChanged();
    void gestureSwipeActionsShiftChanged();
    void allowExternalURLCommandsChanged();
    void shortcutConflictsChanged();

private:
    void load();
    void setIsReconcilingNotch(bool reconciling);
    void writeEnabledModules();
    void writeNotchContents();
    void writeShortcuts();

    UserDefaults &m_defaults;
    bool m_hasStoredModuleChoice = false;
    bool m_didCompleteOnboarding = false;
    AppearancePreference m_appearance = AppearancePreference::system;
    bool m_clipboardMonitoringEnabled = true;
    QSet<ModuleID> m_enabledModules;
    QList<ModuleID> m_notchContents;
    bool m_isReconcilingNotch = false;
    double m_windowGap = defaultWindowGap;
    ShortcutTable m_shortcuts;
    QSet<QString> m_ignoredWindowSwitcherApps;
    WindowPreviewKind m_windowPreviewKind = WindowPreviewKind::stillThumbnail;
    VeskPresentationMode m_veskPresentationMode = VeskPresentationMode::persistent;
    std::optional<QString> m_notchDisplayID;
    NotchlessRestingStyle m_notchlessRestingStyle = NotchlessRestingStyle::fakeNotch;
    bool m_enhancedMediaDetectionEnabled = true;
    bool m_gestureEnabled = false;
    quint64 m_gestureModifier = defaultGestureModifier;
    SwipeActionTable m_gestureSwipeActions;
    SwipeActionTable m_gestureSwipeActionsShift;
    bool m_allowExternalURLCommands = false;
    QSet<QString> m_shortcutConflicts;
};
