// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchAnnouncement.h"
#include "NotchCompactSource.h"
#include "NotchDropRouting.h"
#include "NotchPageGating.h"
#include "NotchPlacement.h"
#include "NotchTransitionAnimation.h"
#include "NotchlessRestingStyle.h"
#include "ScreenGeometryProviding.h"
#include "VeskPresentationMode.h"
#include "VeskPresentationState.h"

#include "scheduler/Scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class NotchSurfaceHosting;
class QQuickWindow;
struct RunningApplication;

/*!
 * \brief The notch surface: what it shows and how it moves between states. Where it sits, the
 * announcement, file drops and page gating are its parts (placement(), announcement(), drops(),
 * pages()), children it makes; the announcement and the drops move the state through its own steps.
 *
 * Made with an environment provider (the services are always reached through it; it never
 * owns the environment), the display measurements, a provider of the presentation mode read at
 * every transition, an optional resting-style override, panel presentation on and a hover-exit
 * delay of 0.18 s. It starts hidden on the home page, with no drag, no permission states and its
 * hover chrome settled.
 *
 * It and its parts are the only writers of the notch's state, page and permission states; it
 * drives the panel through a NotchSurfaceHosting made on first need by the host factory (none without one).
 * Each observed field notifies only on a real change; before a change the controller names the
 * shared motion it belongs to (transitionAnimation). Delays run on the environment's scheduler,
 * one cancellable slot per purpose, each holding its owner weakly. What the closed notch shows
 * comes from the compact source the announcement follows, asked only while its page's module
 * runs. Main thread only.
 */
class TavikNotchController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch package makes the controller.")
    Q_PROPERTY(QString presentationState READ presentationStateRawValue NOTIFY presentationStateChanged)
    Q_PROPERTY(QString contentRoute READ contentRoute NOTIFY contentRouteChanged)
    Q_PROPERTY(QString transitionAnimation READ transitionAnimationRawValue NOTIFY transitionAnimationChanged)
    Q_PROPERTY(bool restingSurfaceHiddenByPlacement READ restingSurfaceHiddenByPlacement NOTIFY restingSurfaceHiddenByPlacementChanged)
    Q_PROPERTY(bool isExpandedContentDismissing READ isExpandedContentDismissing NOTIFY isExpandedContentDismissingChanged)
    Q_PROPERTY(bool hoverChromeSettled READ isHoverChromeSettled NOTIFY hoverChromeSettledChanged)
    Q_PROPERTY(NotchAnnouncement *announcement READ announcementObject CONSTANT)
    Q_PROPERTY(NotchDropRouting *drops READ dropsObject CONSTANT)

public:
    using EnvironmentProvider = std::function<AppServices *()>;
    using PresentationModeProvider = std::function<VeskPresentationMode()>;
    using RestingStyleProvider = NotchPlacement::RestingStyleProvider;
    //! Makes the panel the controller drives; may give none.
    using SurfaceHostFactory = std::function<std::unique_ptr<NotchSurfaceHosting>(TavikNotchController &, AppServices &)>;

    static constexpr double defaultHoverExitDelay = 0.18;
    //! The hover views show static text until the chrome has grown for this long.
    static constexpr std::chrono::milliseconds hoverChromeSettleDelay{220};
    //! The pointer must stay this long before the closed notch's content is followed closely.
    static constexpr std::chrono::milliseconds visibleUpdatesDelay{220};

    TavikNotchController(EnvironmentProvider environmentProvider, std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                         PresentationModeProvider presentationMode,
                         std::optional<RestingStyleProvider> notchlessRestingStyleOverride = std::nullopt,
                         bool usesPanelPresentation = true, double hoverExitDelay = defaultHoverExitDelay,
                         QObject *parent = nullptr);
    ~TavikNotchController() override;

    [[nodiscard]] const EnvironmentProvider &environmentProvider() const { return m_environmentProvider; }
    [[nodiscard]] const PresentationModeProvider &presentationMode() const { return m_presentationMode; }
    [[nodiscard]] bool usesPanelPresentation() const { return m_usesPanelPresentation; }
    //! Seconds from the pointer leaving to the collapse.
    [[nodiscard]] double hoverExitDelay() const { return m_hoverExitDelay; }

    /*!
     * The panel's maker. A notch that came to rest before there was one (the modules start
     * before the application's views exist) is put on its new panel at once; one the placement
     * hides at rest gets its panel all the same, hidden.
     */
    void setSurfaceHostFactory(SurfaceHostFactory factory);
    //! The panel, once made.
    [[nodiscard]] NotchSurfaceHosting *surfaceHost() const { return m_surfaceHost.get(); }
    //! Drops the panel and its maker, for an application tearing down what the panel stands on.
    void releaseSurfaceHost();

    [[nodiscard]] VeskPresentationState presentationState() const { return m_presentationState; }
    [[nodiscard]] QString presentationStateRawValue() const { return rawValue(m_presentationState); }
    //! The page shown ("home", or a page's id: NotchPage::id).
    [[nodiscard]] QString contentRoute() const { return m_contentRoute; }
    [[nodiscard]] NotchTransitionAnimation transitionAnimation() const { return m_transitionAnimation; }
    [[nodiscard]] QString transitionAnimationRawValue() const { return rawValue(m_transitionAnimation); }
    [[nodiscard]] bool restingSurfaceHiddenByPlacement() const { return m_restingSurfaceHiddenByPlacement; }
    [[nodiscard]] bool isExpandedContentDismissing() const { return m_isExpandedContentDismissing; }
    [[nodiscard]] bool pointerIsInside() const { return m_pointerIsInside; }
    [[nodiscard]] bool isHoverChromeSettled() const { return m_isHoverChromeSettled; }
    //! The observation last asked of the compact source; none before any.
    [[nodiscard]] std::optional<NotchObservation> compactObservation() const { return m_compactObservation; }
    //! The collapse timer is running.
    [[nodiscard]] bool isCollapsePending() const { return m_hoverExitTask.isPending(); }

    //! Where the notch sits.
    [[nodiscard]] NotchPlacement &placement() const { return *m_placement; }
    //! The announcement.
    [[nodiscard]] NotchAnnouncement &announcement() const { return *m_announcement; }
    //! File drags and drops.
    [[nodiscard]] NotchDropRouting &drops() const { return *m_drops; }
    //! Which pages may show, their permissions and the work they start.
    [[nodiscard]] NotchPageGating &pages() const { return *m_pages; }
    [[nodiscard]] NotchAnnouncement *announcementObject() const { return m_announcement; }
    [[nodiscard]] NotchDropRouting *dropsObject() const { return m_drops; }

    //! The application's services, or null when the provider gives none.
    [[nodiscard]] AppServices *environment() const;
    //! The compact source followed, only while its page's module runs.
    [[nodiscard]] NotchCompactSource *availableCompactSource() const;

    //! The owner's permission-refresh registration, kept with the controller.
    QMetaObject::Connection permissionRefreshObserver;
    //! The owner's screen-change registration, kept with the controller.
    QMetaObject::Connection screenParametersObserver;

    // Transitions.
    void showResting(bool animated);
    void hide();
    //! Shows the notch at rest when the mode is persistent (the notch module started so).
    void startPersistentSurface();
    void expand(const QString &route);
    void collapse();
    void finishCollapse();
    //! Collapses a pinned notch, else opens it on its page.
    void toggle();
    //! Recomputes where the notch sits; with no display the old placement stays.
    void refreshPlacement();
    //! Hands the placement's open sizes to the panel.
    void refitHoverSizes();
    //! The compact source, its page's module running, has content to show.
    [[nodiscard]] bool hasCompactContent() const;

    // The panel's reports.
    void surfaceDidExpand();
    void surfaceDidCompact();
    void surfaceDidHide();

    //! Shows the page \a route, or home when no such page is registered or its module is off, and schedules the page's work.
    void selectRoute(const QString &route);
    //! Recomputes the placement on a later turn after the screens changed.
    void handleScreenParametersChange();

    // Pointer and clicks.
    //! The pointer came over the notch (the panel's hovering turned true).
    void pointerEntered();
    //! The pointer left the notch.
    void pointerExited();
    /*!
     * \brief Whether a menu or dialog the notch opened shows: it holds the open notch as a drag
     * does, since its pointer grab takes the pointer from the notch.
     */
    [[nodiscard]] bool isHeldByOpenedWindow() const { return m_heldByOpenedWindow; }
    void setHeldByOpenedWindow(bool held) { m_heldByOpenedWindow = held; }
    /*!
     * A left click at \a point of the notch's \a window (window coordinates): the compact source's
     * primary action on its glyph in the hover preview or announcement, otherwise activates the notch.
     */
    void handlePrimaryClick(const QQuickWindow *window, QPointF point);
    //! The same for a window whose content has \a contentSize; none when there is no window.
    void handlePrimaryClick(std::optional<QSizeF> contentSize, QPointF point);
    //! Opens, pins or closes the notch as a click on it does.
    void activateFromClick();
    //! Another application (or this one) became the active one: the pinned page closes.
    void handleApplicationActivated(const RunningApplication &application);
    //! The compact source's primary action (play or pause what plays), while its page's module runs.
    void performPrimaryAction();

Q_SIGNALS:
    void presentationStateChanged();
    void contentRouteChanged();
    void transitionAnimationChanged();
    void restingSurfaceHiddenByPlacementChanged();
    void isExpandedContentDismissingChanged();
    void hoverChromeSettledChanged();
    // What the controller asks of the compact source, as it asks it; only while its page's module runs.
    void compactObservationRequested(NotchObservation observation);
    void primaryActionRequested();

private:
    // Its parts move the state through the steps below.
    friend class NotchDropRouting;
    friend class NotchAnnouncement;

    NotchSurfaceHosting *ensureSurfaceHost();
    [[nodiscard]] bool isOnDemand() const;

    void setPresentationState(VeskPresentationState state);
    void setContentRoute(const QString &route);
    void setTransitionAnimation(NotchTransitionAnimation animation);
    void setRestingSurfaceHiddenByPlacement(bool hidden);
    void setExpandedContentDismissing(bool dismissing);
    void setHoverChromeSettled(bool settled);
    void setCompactObservation(NotchObservation observation);

    void cancelHoverExit();
    void settleHoverChrome();
    void resetTransientWork();
    //! The panel hides on a later turn, after the state change has been seen.
    void hideHostLater();
    //! A timer in \a slot that runs \a then with the controller, unless cancelled or the controller is gone.
    template<typename Then>
    void startTimer(Scheduler::Handle &slot, Scheduler::Duration delay, Then then);

    EnvironmentProvider m_environmentProvider;
    PresentationModeProvider m_presentationMode;
    bool m_usesPanelPresentation;
    double m_hoverExitDelay;
    SurfaceHostFactory m_surfaceHostFactory;

    bool m_restingSurfaceHiddenByPlacement = false;
    std::unique_ptr<NotchSurfaceHosting> m_surfaceHost;
    Scheduler::Handle m_hoverExitTask;
    Scheduler::Handle m_hoverChromeSettleTask;
    Scheduler::Handle m_visibleUpdatesTask;
    VeskPresentationState m_presentationState = VeskPresentationState::hidden;
    QString m_contentRoute = NotchPageHost::homePageId();
    NotchTransitionAnimation m_transitionAnimation = NotchTransitionAnimation::none;
    bool m_isExpandedContentDismissing = false;
    bool m_isHoverChromeSettled = true;
    bool m_pointerIsInside = false;
    bool m_heldByOpenedWindow = false;
    std::optional<NotchObservation> m_compactObservation;
    //! The process in front when the notch last pinned, until this one's own activation.
    std::optional<qint32> m_frontmostWhenPinned;
    // Its parts, children of the controller.
    NotchPlacement *m_placement;
    NotchAnnouncement *m_announcement;
    NotchDropRouting *m_drops;
    NotchPageGating *m_pages;
};
