// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackpadGesturesCardModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "PermissionHelp.h"
#include "PermissionService.h"
#include "SwipeAssignmentModel.h"
#include "WindowViewServices.h"

#include "scheduler/Scheduler.h"

#include <QGuiApplication>

// Joins the gesture settings and the Input Monitoring permission into one card. User choices are
// written to the settings, whose signals come back through watch and rebuild the tiles, while
// permission reads and requests update three cached fields that the texts and buttons derive from.
// Tiles and permission state have separate signals. Deferred work holds guarded pointers to the
// model and the services and tests them when it runs, since either may be gone by then.
TrackpadGesturesCardModel::TrackpadGesturesCardModel(QObject *parent)
    : WindowServicesModel(parent)
{
    // Fills the lists before any signal arrives; without services the tiles show the default
    // modifier and the default swipe sets.
    rebuildTiles();
    connect(this, &TrackpadGesturesCardModel::tilesChanged, this, &TrackpadGesturesCardModel::rebuildTiles);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

QList<QMetaObject::Connection> TrackpadGesturesCardModel::watch(WindowViewServices &services)
{
    AppSettings &settings = services.settings();
    // The switch has its own handler because it may lead to a permission request; the other three
    // settings only affect tiles. Since the tiles follow the settings' signals, a change made
    // elsewhere shows up here as well. The connections are returned to the caller.
    return {connect(&settings, &AppSettings::gestureEnabledChanged, this, &TrackpadGesturesCardModel::gestureEnabledChanged),
            connect(&settings, &AppSettings::gestureModifierChanged, this, &TrackpadGesturesCardModel::tilesChanged),
            connect(&settings, &AppSettings::gestureSwipeActionsChanged, this, &TrackpadGesturesCardModel::tilesChanged),
            connect(&settings, &AppSettings::gestureSwipeActionsShiftChanged, this, &TrackpadGesturesCardModel::tilesChanged),
            connect(&services.permissions(), &WindowPermissionAccess::permissionRefreshRequested, this,
                    &TrackpadGesturesCardModel::permissionRefreshRequested)};
}

// Settings and permissions are both read through the services, so properties and tiles must be
// refreshed together. The cached permission state is not read again here.
void TrackpadGesturesCardModel::servicesReplaced()
{
    Q_EMIT changed();
    Q_EMIT tilesChanged();
}

bool TrackpadGesturesCardModel::gestureEnabled() const
{
    return m_services && m_services->settings().gestureEnabled();
}

QString TrackpadGesturesCardModel::statusTitle() const
{
    return m_inputMonitoringState == PermissionState::granted ? QStringLiteral("Touchpad Gestures ready")
                                                              : QStringLiteral("Touchpad Gestures required");
}

QString TrackpadGesturesCardModel::statusTone() const
{
    return m_inputMonitoringState == PermissionState::granted ? QStringLiteral("positive") : QStringLiteral("caution");
}

bool TrackpadGesturesCardModel::showsPanel() const
{
    // The panel is for gestures that are switched on but not yet granted; with gestures off it
    // stays hidden whatever the permission state.
    return gestureEnabled() && m_inputMonitoringState != PermissionState::granted;
}

QString TrackpadGesturesCardModel::panelLabel() const
{
    return panelLabelIsBlue() ? QStringLiteral("Touchpad Gestures is on") : QStringLiteral("Touchpad Gestures required");
}

QString TrackpadGesturesCardModel::panelSymbol() const
{
    return panelLabelIsBlue() ? QStringLiteral("arrow.clockwise") : QStringLiteral("exclamationmark.triangle.fill");
}

// Decides the panel's label and symbol as well as its colour, so the three cannot disagree.
bool TrackpadGesturesCardModel::panelLabelIsBlue() const
{
    return m_inputMonitoringState == PermissionState::requiresRelaunch;
}

QString TrackpadGesturesCardModel::note() const
{
    const QString product = PermissionService::productName;
    switch (m_inputMonitoringState) {
    case PermissionState::requiresRelaunch:
        return QStringLiteral("Quit and reopen ") + product + QStringLiteral(" to finish applying Touchpad Gestures.");
    case PermissionState::needsReview:
        return QStringLiteral("Permission not confirmed yet — tap Request Permission to probe the X server again.");
    case PermissionState::denied:
        return QStringLiteral("Another program already receives touchpad swipes (the X server gives "
                              "them to one program at a time). Quit it, or turn gestures off.");
    // Granted and notRequested have no note and give an empty text.
    default:
        return {};
    }
}

bool TrackpadGesturesCardModel::noteIsBlue() const
{
    return m_inputMonitoringState == PermissionState::requiresRelaunch;
}

bool TrackpadGesturesCardModel::showsBuildSummary() const
{
    return m_inputMonitoringState == PermissionState::needsReview;
}

QString TrackpadGesturesCardModel::buildSummary() const
{
    // The services are asked only while the summary is shown.
    return showsBuildSummary() && m_services ? m_services->permissions().runningBuildSummary() : QString();
}

QString TrackpadGesturesCardModel::primaryButtonTitle() const
{
    // Must depend on the same flag as pressPrimaryButton, or the title would promise another
    // action than the press performs. The second button is paired with its handler in the same
    // way.
    return m_canShowInputMonitoringPrompt ? QStringLiteral("Request Permission") : QStringLiteral("Open Permissions");
}

QString TrackpadGesturesCardModel::secondButtonTitle() const
{
    return m_canShowInputMonitoringPrompt ? QStringLiteral("Open Permissions") : QStringLiteral("Show App in File Manager");
}

GestureModifierPreset TrackpadGesturesCardModel::selectedPreset() const
{
    const quint64 stored = m_services ? m_services->settings().gestureModifier() : AppSettings::defaultGestureModifier;
    // Only bits 16 to 31 are compared, so a stored 0x00040001 is looked up as 0x00040000.
    const quint64 relevant = stored & 0xFFFF0000ULL;
    for (GestureModifierPreset preset : offeredPresets) {
        if (flags(preset) == relevant)
            return preset;
    }
    // A value that matches no offered preset exactly is shown as control; the stored setting is
    // left as it is.
    return GestureModifierPreset::control;
}

// The lookup goes direction by direction, so a stored table may be incomplete: if it holds an
// entry for left only, left uses that entry and the other directions take their defaults.
WindowAction TrackpadGesturesCardModel::effectiveAction(SwipeDirection direction, bool includesShift) const
{
    if (m_services) {
        const AppSettings &settings = m_services->settings();
        const SwipeActionTable &stored = includesShift ? settings.gestureSwipeActionsShift() : settings.gestureSwipeActions();
        if (const auto entry = stored.constFind(direction); entry != stored.cend())
            return *entry;
    }
    const SwipeActionTable &defaults = includesShift ? AppSettings::defaultGestureSwipeActionsShift()
                                                     : AppSettings::defaultGestureSwipeActions();
    if (const auto entry = defaults.constFind(direction); entry != defaults.cend())
        return *entry;
    return includesShift ? WindowAction::leftThird : WindowAction::leftHalf;
}

QString TrackpadGesturesCardModel::swipeCaption(SwipeDirection direction, bool includesShift) const
{
    // The caption depends on the selected modifier, which is why a modifier change has to rebuild
    // the swipe tiles too.
    return swipeLabel(direction, includesShift, selectedPreset());
}

QList<GestureModifierTile> TrackpadGesturesCardModel::modifierTileValues() const
{
    QList<GestureModifierTile> tiles;
    const GestureModifierPreset selected = selectedPreset();
    for (GestureModifierPreset preset : offeredPresets)
        tiles.append({preset, glyphs(preset) + QStringLiteral(" Modifier"), preset == selected});
    return tiles;
}

QList<GestureSwipeTile> TrackpadGesturesCardModel::swipeTileValues(bool includesShift) const
{
    QList<GestureSwipeTile> tiles;
    for (SwipeDirection direction : allCases<SwipeDirection>())
        tiles.append({direction, effectiveAction(direction, includesShift), swipeCaption(direction, includesShift), includesShift});
    return tiles;
}

// Recomputes all three lists from the settings, whichever of them changed.
void TrackpadGesturesCardModel::rebuildTiles()
{
    m_modifierTiles.setRecords(modifierTileValues());
    m_swipeTiles.setRecords(swipeTileValues(false));
    m_shiftSwipeTiles.setRecords(swipeTileValues(true));
}

void TrackpadGesturesCardModel::appeared()
{
    // Set before the services are checked, so a card that appears without services still handles
    // the switch once they arrive.
    m_shown = true;
    if (!m_services)
        return;
    m_services->scheduler().post([self = QPointer(this)] {
        if (self)
            self->refreshInputMonitoring();
    });
}

void TrackpadGesturesCardModel::disappeared()
{
    m_shown = false;
}

// Calling this with true while gestures are already on resets the modifier and both swipe sets as
// well.
void TrackpadGesturesCardModel::setGestureEnabled(bool enabled)
{
    if (!m_services)
        return;
    AppSettings &settings = m_services->settings();
    settings.setGestureEnabled(enabled);
    if (!enabled)
        return;
    settings.setGestureModifier(KeyChord::control);
    settings.setGestureSwipeActions(AppSettings::defaultGestureSwipeActions());
    settings.setGestureSwipeActionsShift(AppSettings::defaultGestureSwipeActionsShift());
}

void TrackpadGesturesCardModel::gestureEnabledChanged()
{
    // Emitted before the check below, so the switch's property stays current even while the card
    // is off screen.
    Q_EMIT changed();
    if (!m_shown || !m_services)
        return;
    // Both reactions come after the switch's setter has written every setting it writes, so the
    // module refresh starts the monitor with the new modifier and swipe sets.
    const bool enabled = m_services->settings().gestureEnabled();
    m_services->scheduler().post([self = QPointer(this), services = m_services, enabled] {
        // This part needs only the services and runs even if the model is gone.
        if (services) {
            services->state().renewPermissionRefreshToken();
            services->refreshModules();
        }
        if (!enabled || !self || !self->m_services)
            return;
        // The state is read after the module refresh and through the model's current services,
        // which may have been replaced since the task was posted.
        const PermissionState state = self->m_services->permissions().inputMonitoringState();
        switch (state) {
        case PermissionState::denied:
        case PermissionState::notRequested:
        case PermissionState::needsReview:
            // Asked for without a banner, since the user moved a switch and did not press the
            // request button. The request's callback stores the resulting state.
            self->requestInputMonitoring(false);
            break;
        default:
            // The remaining states, such as granted and requiresRelaunch, need no request and are
            // only recorded.
            self->setInputMonitoringState(state);
        }
    });
}

void TrackpadGesturesCardModel::chooseModifier(const QString &preset)
{
    const auto known = fromRawValue<GestureModifierPreset>(preset);
    // An unknown preset name is ignored, and nothing is refreshed.
    if (!m_services || !known)
        return;
    m_services->settings().setGestureModifier(flags(*known));
    afterModulesChanged();
}

void TrackpadGesturesCardModel::assignSwipe(const QString &direction, bool includesShift, const QString &action)
{
    const auto knownDirection = fromRawValue<SwipeDirection>(direction);
    const auto knownAction = fromRawValue<WindowAction>(action);
    if (!m_services || !knownDirection || !knownAction)
        return;
    AppSettings &settings = m_services->settings();
    // Works on a copy of the stored table and writes the whole table back. Defaults are not merged
    // in, so directions without an entry keep following them; an existing entry for the direction
    // is replaced.
    SwipeActionTable table = includesShift ? settings.gestureSwipeActionsShift() : settings.gestureSwipeActions();
    table.insert(*knownDirection, *knownAction);
    if (includesShift)
        settings.setGestureSwipeActionsShift(table);
    else
        settings.setGestureSwipeActions(table);
    afterModulesChanged();
}

// Uses the services unchecked, so callers must have tested them first. They must also have written
// their settings, because the refresh is what applies them.
void TrackpadGesturesCardModel::afterModulesChanged()
{
    m_services->state().renewPermissionRefreshToken();
    m_services->refreshModules();
}

void TrackpadGesturesCardModel::pressPrimaryButton()
{
    if (!m_services)
        return;
    // While the system can still ask, the button starts a request. Otherwise it opens the
    // settings, tells the user so in a banner and re-checks for a while, as no callback reports
    // what happens there.
    if (m_canShowInputMonitoringPrompt) {
        requestInputMonitoring(true);
        return;
    }
    m_services->permissions().openSystemSettings(PermissionKind::inputMonitoring);
    m_services->state().showBanner(PermissionHelp::helpShownMessage(PermissionKind::inputMonitoring), AppBanner::Style::information);
    recheckInputMonitoringLater();
}

void TrackpadGesturesCardModel::pressSecondButton()
{
    if (!m_services)
        return;
    if (m_canShowInputMonitoringPrompt) {
        m_services->permissions().openSystemSettings(PermissionKind::inputMonitoring);
        recheckInputMonitoringLater();
    } else {
        // Showing the app in the file manager changes no permission, so no re-check follows.
        m_services->permissions().revealRunningApp();
    }
}

void TrackpadGesturesCardModel::checkAgain()
{
    if (!m_services)
        return;
    // Runs at once and updates both fields tested next; posting it as a task would make the test
    // use old values.
    refreshInputMonitoring();
    if (m_inputMonitoringState != PermissionState::granted && m_canShowInputMonitoringPrompt)
        requestInputMonitoring(true);
}

// Also serves permissionRefreshRequested. The read happens whether or not the card is on screen.
void TrackpadGesturesCardModel::applicationBecameActive()
{
    if (!m_services)
        return;
    m_services->scheduler().post([self = QPointer(this)] {
        if (self)
            self->refreshInputMonitoring();
    });
}

void TrackpadGesturesCardModel::permissionRefreshRequested(PermissionKind kind)
{
    if (kind == PermissionKind::inputMonitoring)
        applicationBecameActive();
}

// Reads both values together, since the button titles depend on the second and the texts on the
// first. Each setter stays silent if its value is the same.
void TrackpadGesturesCardModel::refreshInputMonitoring()
{
    if (!m_services)
        return;
    setInputMonitoringState(m_services->permissions().inputMonitoringState());
    setCanShowInputMonitoringPrompt(m_services->permissions().canPrompt(PermissionKind::inputMonitoring));
}

void TrackpadGesturesCardModel::requestInputMonitoring(bool showsBanner)
{
    if (!m_services)
        return;
    // Raised before the request, so the flag ends up false even if the callback runs before
    // request returns.
    setRequestingInputMonitoring(true);
    m_services->permissions().request(
        PermissionKind::inputMonitoring, [self = QPointer(this), services = m_services, showsBanner](PermissionRequestResult result) {
            if (!services)
                return;
            if (self) {
                self->setInputMonitoringState(result.state);
                // Asked again because the request itself may have changed whether a prompt is
                // still possible.
                self->setCanShowInputMonitoringPrompt(services->permissions().canPrompt(PermissionKind::inputMonitoring));
            }
            if (showsBanner)
                services->state().showBanner(result.message, result.style);
            services->state().renewPermissionRefreshToken();
            services->refreshModules();
            // Tested a second time, as the banner and the refresh above run other code that could
            // have destroyed the model. The requesting flag falls last, once the re-checks are
            // scheduled.
            if (self) {
                self->recheckInputMonitoringLater();
                self->setRequestingInputMonitoring(false);
            }
        });
}

// Runs a chain of delayed reads, about 0.5, 2.5 and 7.5 s after the call. The function holds only
// a weak pointer to itself, because a strong one would form a cycle and never be freed; the
// waiting task holds the strong one.
void TrackpadGesturesCardModel::recheckInputMonitoringLater()
{
    if (!m_services)
        return;
    // Each re-check waits from the end of the one before: 0.5 s, then 2 s, then 5 s.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    *step = [self = QPointer(this), services = m_services, weakStep = std::weak_ptr(step)](std::size_t index) {
        // Ends the chain: after index 2 the call with index 3 schedules nothing, and the function
        // is freed with the last task.
        if (index >= recheckDelays.size() || !services)
            return;
        // The lock must be taken while scheduling: the local pointer is gone once this method
        // returns, and from then on the task alone keeps the function alive.
        services->scheduler().after(recheckDelays.at(index), [self, index, next = weakStep.lock()] {
            // A destroyed model stops the chain here, without scheduling the next step.
            if (!self)
                return;
            self->refreshInputMonitoring();
            if (next)
                (*next)(index + 1);
        });
    };
    (*step)(0);
}

void TrackpadGesturesCardModel::setInputMonitoringState(PermissionState state)
{
    // Repeated reads mostly find the same state; returning early keeps them from refreshing every
    // bound property.
    if (m_inputMonitoringState == state)
        return;
    m_inputMonitoringState = state;
    Q_EMIT changed();
}

void TrackpadGesturesCardModel::setCanShowInputMonitoringPrompt(bool canShow)
{
    if (m_canShowInputMonitoringPrompt == canShow)
        return;
    m_canShowInputMonitoringPrompt = canShow;
    Q_EMIT changed();
}

void TrackpadGesturesCardModel::setRequestingInputMonitoring(bool requesting)
{
    if (m_isRequestingInputMonitoring == requesting)
        return;
    m_isRequestingInputMonitoring = requesting;
    Q_EMIT changed();
}
