// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaObservationMode.h"
#include "NotchContentRoute.h"
#include "NotchDragSession.h"
#include "NotchTransitionAnimation.h"
#include "NotchlessRestingStyle.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "ScreenGeometryProviding.h"
#include "VeskPresentationMode.h"
#include "VeskPresentationState.h"

#include "scheduler/Scheduler.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class MediaService;
class NotchSurfaceHosting;
struct MediaChangeEvent;
struct MediaSessionSnapshot;

/*!
 * \brief The notch surface: where it sits, what it shows and how it moves between states.
 *
 * Made with an environment provider (the services are always reached through it; it never
 * owns the environment), the display measurements, a provider of the presentation mode read at
 * every transition, an optional resting-style override, panel presentation on and a hover-exit
 * delay of 0.18 s. It starts hidden on the home page, with no drag, no permission states and its
 * hover chrome settled.
 *
 * It is the only writer of the notch's state, page and permission states, and it drives the
 * panel through a NotchSurfaceHosting made on first need by the host factory (none without one).
 * Each observed field notifies only on a real change; before a change the controller names the
 * shared motion it belongs to (transitionAnimation). Delays run on the environment's scheduler,
 * one cancellable slot per purpose, each holding the controller weakly. Media calls reach the
 * media service only while the media module runs. Main thread only.
 */
class TavikNotchController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString presentationState READ presentationStateRawValue NOTIFY presentationStateChanged)
    Q_PROPERTY(QString contentRoute READ contentRouteRawValue NOTIFY contentRouteChanged)
    Q_PROPERTY(QString transitionAnimation READ transitionAnimationRawValue NOTIFY transitionAnimationChanged)
    Q_PROPERTY(bool restingSurfaceHiddenByPlacement READ restingSurfaceHiddenByPlacement NOTIFY restingSurfaceHiddenByPlacementChanged)
    Q_PROPERTY(bool isExpandedContentDismissing READ isExpandedContentDismissing NOTIFY isExpandedContentDismissingChanged)
    Q_PROPERTY(bool hoverChromeSettled READ isHoverChromeSettled NOTIFY hoverChromeSettledChanged)

public:
    using EnvironmentProvider = std::function<AppServices *()>;
    using PresentationModeProvider = std::function<VeskPresentationMode()>;
    using RestingStyleProvider = std::function<NotchlessRestingStyle()>;
    //! Makes the panel the controller drives; may give none.
    using SurfaceHostFactory = std::function<std::unique_ptr<NotchSurfaceHosting>(TavikNotchController &, AppServices &)>;

    static constexpr double defaultHoverExitDelay = 0.18;
    //! Work a page starts when it becomes current waits this long, then checks it still is.
    static constexpr std::chrono::milliseconds routeSideEffectDelay{280};
    //! After a permission check, another application's activation keeps the notch open this long.
    static constexpr std::chrono::milliseconds permissionGrace{1000};

    TavikNotchController(EnvironmentProvider environmentProvider, std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                         PresentationModeProvider presentationMode,
                         std::optional<RestingStyleProvider> notchlessRestingStyleOverride = std::nullopt,
                         bool usesPanelPresentation = true, double hoverExitDelay = defaultHoverExitDelay,
                         QObject *parent = nullptr);
    ~TavikNotchController() override;

    [[nodiscard]] const EnvironmentProvider &environmentProvider() const { return m_environmentProvider; }
    [[nodiscard]] ScreenGeometryProviding &screenGeometry() const { return *m_screenGeometry; }
    [[nodiscard]] const PresentationModeProvider &presentationMode() const { return m_presentationMode; }
    [[nodiscard]] const std::optional<RestingStyleProvider> &notchlessRestingStyleOverride() const
    {
        return m_notchlessRestingStyleOverride;
    }
    [[nodiscard]] bool usesPanelPresentation() const { return m_usesPanelPresentation; }
    //! Seconds from the pointer leaving to the collapse.
    [[nodiscard]] double hoverExitDelay() const { return m_hoverExitDelay; }

    //! The panel's maker; set before the first transition that needs a panel.
    void setSurfaceHostFactory(SurfaceHostFactory factory) { m_surfaceHostFactory = std::move(factory); }
    //! The panel, once made.
    [[nodiscard]] NotchSurfaceHosting *surfaceHost() const { return m_surfaceHost.get(); }

    [[nodiscard]] VeskPresentationState presentationState() const { return m_presentationState; }
    [[nodiscard]] QString presentationStateRawValue() const { return rawValue(m_presentationState); }
    [[nodiscard]] NotchContentRoute contentRoute() const { return m_contentRoute; }
    [[nodiscard]] QString contentRouteRawValue() const { return rawValue(m_contentRoute); }
    [[nodiscard]] NotchTransitionAnimation transitionAnimation() const { return m_transitionAnimation; }
    [[nodiscard]] QString transitionAnimationRawValue() const { return rawValue(m_transitionAnimation); }
    [[nodiscard]] const std::optional<VeskPlacement> &currentPlacement() const { return m_currentPlacement; }
    [[nodiscard]] bool restingSurfaceHiddenByPlacement() const { return m_restingSurfaceHiddenByPlacement; }
    [[nodiscard]] bool isExpandedContentDismissing() const { return m_isExpandedContentDismissing; }
    [[nodiscard]] NotchDragSession dragSession() const { return m_dragSession; }
    [[nodiscard]] const QHash<PermissionKind, PermissionState> &permissionStates() const { return m_permissionStates; }
    [[nodiscard]] const QSet<PermissionKind> &permissionsBeingRequested() const { return m_permissionsBeingRequested; }
    //! Until then another application becoming active leaves the pinned notch open.
    [[nodiscard]] Scheduler::TimePoint permissionActivationGraceUntil() const { return m_permissionActivationGraceUntil; }
    [[nodiscard]] bool hasTransientMediaSnapshot() const { return false; }
    [[nodiscard]] bool isHoverChromeSettled() const { return m_isHoverChromeSettled; }
    //! The observation mode last asked of the running media service; none before any.
    [[nodiscard]] std::optional<MediaObservationMode> mediaObservationMode() const { return m_mediaObservationMode; }
    //! The collapse timer is running.
    [[nodiscard]] bool isCollapsePending() const { return m_hoverExitTask.isPending(); }
    //! A page's delayed work is waiting.
    [[nodiscard]] bool isRouteSideEffectPending() const { return m_routeSideEffectTask.isPending(); }

    //! The owner's permission-refresh registration, kept with the controller.
    QMetaObject::Connection permissionRefreshObserver;
    //! The owner's screen-change registration, kept with the controller.
    QMetaObject::Connection screenParametersObserver;

    //! The displays offered for the notch: stable id and name ("Display" when it has none) of
    //! each display with a stable id, in the desktop's order.
    [[nodiscard]] static QList<std::pair<QString, QString>> availableDisplays(ScreenGeometryProviding &geometry);

    // Transitions.
    void showResting(bool animated);
    void hide();
    //! Shows the notch at rest when the mode is persistent (the notch module started so).
    void startPersistentSurface();
    void expand(NotchContentRoute route);
    void collapse();
    void finishCollapse();
    //! Collapses a pinned notch, else opens it on its page.
    void toggle();
    //! Recomputes where the notch sits; with no display the old placement stays.
    void refreshPlacement();
    //! Hands the placement's open sizes to the panel.
    void refitHoverSizes();
    //! Something plays or is paused in the running media service.
    [[nodiscard]] bool hasActiveMedia() const;

    // The panel's reports.
    void surfaceDidExpand();
    void surfaceDidCompact();
    void surfaceDidHide();

    // Pages and consent.
    //! Shows \a route, or home when its module is off, and schedules the page's work.
    void selectRoute(NotchContentRoute route);
    [[nodiscard]] bool isRouteAvailable(NotchContentRoute route) const;
    //! Re-reads \a kind into the permission states.
    void refreshPermissionState(PermissionKind kind);

    //! Re-reads \a kind for the notch's pages on a later turn.
    void handlePermissionRefresh(PermissionKind kind);
    //! Recomputes the placement on a later turn after the screens changed.
    void handleScreenParametersChange();
    //! The media service's new playing item. Not available yet: ignored.
    void handlePlayingItemChanged(const MediaChangeEvent &event);
    //! The media service's newest snapshot. Not available yet: ignored.
    void handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot);

Q_SIGNALS:
    void presentationStateChanged();
    void contentRouteChanged();
    void transitionAnimationChanged();
    void currentPlacementChanged();
    void restingSurfaceHiddenByPlacementChanged();
    void isExpandedContentDismissingChanged();
    void hoverChromeSettledChanged();
    void dragSessionChanged();
    void permissionStatesChanged();
    void permissionsBeingRequestedChanged();
    // What the controller asks of the services, as it asks it.
    //! The camera page found access granted: the camera mirror is to start.
    void cameraMirrorStartRequested();
    void cameraMirrorStopRequested();
    void calendarRefreshRequested();
    //! Only while the media module runs, as the two below.
    void mediaRefreshRequested();
    void mediaObservationModeRequested(MediaObservationMode mode);

private:
    [[nodiscard]] AppServices *environment() const;
    //! The media service, only while the media module runs.
    [[nodiscard]] MediaService *runningMediaService() const;
    NotchSurfaceHosting *ensureSurfaceHost();
    [[nodiscard]] bool isOnDemand() const;

    void setPresentationState(VeskPresentationState state);
    void setContentRoute(NotchContentRoute route);
    void setTransitionAnimation(NotchTransitionAnimation animation);
    void setRestingSurfaceHiddenByPlacement(bool hidden);
    void setExpandedContentDismissing(bool dismissing);
    void setHoverChromeSettled(bool settled);
    void setDragSession(NotchDragSession session);
    void storePermissionState(PermissionKind kind, PermissionState state);
    void setMediaObservationMode(MediaObservationMode mode);

    void cancelHoverExit();
    void settleHoverChrome();
    void cancelMediaTransientTasks();
    void resetTransientWork();
    void stopCameraMirror();
    void startCameraMirror();
    void refreshCalendar();
    //! The panel hides on a later turn, after the state change has been seen.
    void hideHostLater();
    //! A timer in \a slot that runs \a then with the controller, unless cancelled or the controller is gone.
    void startTimer(Scheduler::Handle &slot, Scheduler::Duration delay, std::function<void(TavikNotchController &)> then);

    void forgetPermissionState(NotchContentRoute route);
    void scheduleRouteSideEffect(NotchContentRoute route);
    void startRoutePermissionCheck(PermissionKind kind, NotchContentRoute route);
    void finishPermissionCheck(PermissionKind kind);
    void cancelRoutePermissionTask();

    EnvironmentProvider m_environmentProvider;
    std::unique_ptr<ScreenGeometryProviding> m_screenGeometry;
    PresentationModeProvider m_presentationMode;
    std::optional<RestingStyleProvider> m_notchlessRestingStyleOverride;
    bool m_usesPanelPresentation;
    double m_hoverExitDelay;
    SurfaceHostFactory m_surfaceHostFactory;

    bool m_restingSurfaceHiddenByPlacement = false;
    std::unique_ptr<NotchSurfaceHosting> m_surfaceHost;
    Scheduler::Handle m_hoverExitTask;
    Scheduler::Handle m_hoverChromeSettleTask;
    Scheduler::Handle m_visibleUpdatesTask;
    Scheduler::Handle m_mediaTransientTask;
    Scheduler::Handle m_transientSupersedeTask;
    //! The running permission flow: it checks this flag after every wait.
    std::shared_ptr<bool> m_routePermissionCancelled;
    Scheduler::Handle m_routeSideEffectTask;
    Scheduler::TimePoint m_permissionActivationGraceUntil = Scheduler::TimePoint::min();
    VeskPresentationState m_presentationState = VeskPresentationState::hidden;
    std::optional<VeskPlacement> m_currentPlacement;
    NotchContentRoute m_contentRoute = NotchContentRoute::home;
    NotchTransitionAnimation m_transitionAnimation = NotchTransitionAnimation::none;
    NotchDragSession m_dragSession = NotchDragSession::idle();
    QHash<PermissionKind, PermissionState> m_permissionStates;
    QSet<PermissionKind> m_permissionsBeingRequested;
    bool m_isExpandedContentDismissing = false;
    bool m_isHoverChromeSettled = true;
    std::optional<MediaObservationMode> m_mediaObservationMode;
};
