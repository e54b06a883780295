// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaObservationMode.h"
#include "MediaSessionSnapshot.h"
#include "NotchContentRoute.h"
#include "NotchDragSession.h"
#include "NotchDropTarget.h"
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
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class MediaControlling;
class NotchSurfaceHosting;
class QQuickWindow;
struct MediaChangeEvent;
struct RunningApplication;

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
    Q_PROPERTY(bool isMediaTransientDismissing READ isMediaTransientDismissing NOTIFY isMediaTransientDismissingChanged)
    Q_PROPERTY(bool hasTransientMediaSnapshot READ hasTransientMediaSnapshot NOTIFY transientMediaSnapshotChanged)
    Q_PROPERTY(QString selectedDropTarget READ selectedDropTargetRawValue NOTIFY selectedDropTargetChanged)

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
    //! The hover views show static text until the chrome has grown for this long.
    static constexpr std::chrono::milliseconds hoverChromeSettleDelay{220};
    //! The pointer must stay this long before what plays is followed closely.
    static constexpr std::chrono::milliseconds visibleUpdatesDelay{220};
    //! How long the media pop-up shows a new track.
    static constexpr std::chrono::milliseconds mediaTransientDuration{3000};
    //! How long the pop-up fades before the notch rests.
    static constexpr std::chrono::milliseconds mediaTransientDismissal{180};
    //! How long the pop-up's track stays in the hover preview that took over from it.
    static constexpr std::chrono::milliseconds transientSupersedeDelay{150};
    //! The open sizes when the notch has no placement.
    static constexpr QSizeF fallbackMediaSize{320, 72};
    static constexpr QSizeF fallbackHoverSize{240, 52};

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

    /*!
     * The panel's maker. A notch that came to rest before there was one (the modules start
     * before the application's views exist) is put on its new panel at once.
     */
    void setSurfaceHostFactory(SurfaceHostFactory factory);
    //! The panel, once made.
    [[nodiscard]] NotchSurfaceHosting *surfaceHost() const { return m_surfaceHost.get(); }
    //! Drops the panel and its maker, for an application tearing down what the panel stands on.
    void releaseSurfaceHost();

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
    [[nodiscard]] bool hasTransientMediaSnapshot() const { return m_transientMediaSnapshot.has_value(); }
    //! The track the media pop-up shows.
    [[nodiscard]] const std::optional<MediaSessionSnapshot> &transientMediaSnapshot() const { return m_transientMediaSnapshot; }
    [[nodiscard]] bool isMediaTransientDismissing() const { return m_isMediaTransientDismissing; }
    [[nodiscard]] bool pointerIsInside() const { return m_pointerIsInside; }
    [[nodiscard]] NotchDropTarget selectedDropTarget() const { return m_selectedDropTarget; }
    [[nodiscard]] QString selectedDropTargetRawValue() const { return rawValue(m_selectedDropTarget); }
    //! The drop of the current drag was taken.
    [[nodiscard]] bool acceptedCurrentDrop() const { return m_acceptedCurrentDrop; }
    //! The pop-up's timer (its 3 s, then its fade) is running.
    [[nodiscard]] bool isMediaTransientPending() const { return m_mediaTransientTask.isPending(); }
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
    //! The media service's new playing item: pops the resting notch open on it for a while.
    void handlePlayingItemChanged(const MediaChangeEvent &event);
    //! The media service's newest snapshot, none when nothing plays.
    void handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot);
    //! Ends the media pop-up, fading first when \a animated.
    void endMediaTransient(bool animated);

    // Pointer and clicks.
    //! The pointer came over the notch (the panel's hovering turned true).
    void pointerEntered();
    //! The pointer left the notch.
    void pointerExited();
    /*!
     * A left click at \a point of the notch's \a window (window coordinates): toggles playback
     * on the play/pause glyph of the hover preview or pop-up, otherwise activates the notch.
     */
    void handlePrimaryClick(const QQuickWindow *window, QPointF point);
    //! The same for a window whose content has \a contentSize; none when there is no window.
    void handlePrimaryClick(std::optional<QSizeF> contentSize, QPointF point);
    //! Opens, pins or closes the notch as a click on it does.
    void activateFromClick();
    //! Another application (or this one) became the active one: the pinned page closes.
    void handleApplicationActivated(const RunningApplication &application);
    //! Play or pause what plays, in the running media service.
    void togglePlayback();

    // File drags.
    //! A file drag came over the notch (true) or left it (false).
    void setDragTargeted(bool entered);
    //! Where a drop goes; the panel sets it from the pointer's side while a drag is over it.
    void setSelectedDropTarget(NotchDropTarget target);
    /*!
     * Files dropped on the notch: the local files among \a urls go to the chosen target. False
     * when none is local, or the shelf is off; the drop is then not taken.
     */
    bool performDrop(const QList<QUrl> &urls);
    //! The transfer to a nearby device ended, however it ended.
    void airDropSharingDidFinish();

Q_SIGNALS:
    void presentationStateChanged();
    void contentRouteChanged();
    void transitionAnimationChanged();
    void currentPlacementChanged();
    void restingSurfaceHiddenByPlacementChanged();
    void isExpandedContentDismissingChanged();
    void hoverChromeSettledChanged();
    void isMediaTransientDismissingChanged();
    void transientMediaSnapshotChanged();
    void selectedDropTargetChanged();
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
    void playbackToggleRequested();

private:
    [[nodiscard]] AppServices *environment() const;
    //! The media service, only while the media module runs.
    [[nodiscard]] MediaControlling *runningMediaService() const;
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
    void setMediaTransientDismissing(bool dismissing);
    void setTransientMediaSnapshot(std::optional<MediaSessionSnapshot> snapshot);
    //! The pop-up's size: the placement's, or the stand-in without one.
    [[nodiscard]] QSizeF mediaTransientSize() const;
    void scheduleMediaTransientEnd();
    void scheduleTransientSupersede();
    void restorePresentationBeforeDrag();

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
    bool m_pointerIsInside = false;
    std::optional<MediaSessionSnapshot> m_transientMediaSnapshot;
    bool m_isMediaTransientDismissing = false;
    NotchDropTarget m_selectedDropTarget = NotchDropTarget::tray;
    bool m_acceptedCurrentDrop = false;
    NotchContentRoute m_routeBeforeDrag = NotchContentRoute::home;
    VeskPresentationState m_presentationBeforeDrag = VeskPresentationState::resting;
    std::optional<MediaObservationMode> m_mediaObservationMode;
};
