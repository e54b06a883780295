// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenVeskSurfaceHost.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "ModuleRegistry.h"
#include "NotchHoverStrip.h"
#include "NotchViewServices.h"
#include "PackageServices.h"
#include "TavikNotchController.h"
#include "Vesk.h"
#include "VeskPanelBackend.h"

#include "accessibility/Accessibility.h"
#include "screens/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

// Ties the notch's controller to a Vesk surface in both directions. Controller commands come in
// through the overridden methods, which set the interactive size and interaction mode first and
// then start a transition or touch up the open panel. Surface callbacks, an application-wide event
// filter and a repeating pointer check carry hover, drags, clicks and opened windows back. Two
// kinds of state meet here: VeskState says what the surface is doing, VeskPresentationState what
// the controller wants shown. Construction runs from view services to contents to surface, and
// teardown takes the surface down before the contents.
Q_LOGGING_CATEGORY(lcNotchHost, "tavikly.notch.host")

namespace
{
const QUrl contentsUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Notch/views/NotchSurfaceContents.qml"));

constexpr VeskStyle notchStyle{19, 24, VeskEdgeInsets(0, 4, 4, 4)};

VeskTransitionConfiguration notchTransitions()
{
    VeskTransitionConfiguration configuration;
    configuration.openingAnimation = VeskSpring(0.22, 0.88, 0);
    configuration.closingAnimation = VeskSpring(0.22, 1.0, 0);
    configuration.conversionAnimation = VeskSpring(0.22, 0.88, 0);
    configuration.skipIntermediateHides = true;
    configuration.animationDuration = 0.22;
    configuration.layoutGraceDuration = 0.2;
    return configuration;
}


//! The states in which a left press on the panel is the controller's rather than the page's.
bool takesPrimaryClicks(VeskPresentationState state)
{
    // For the remaining states, such as pinnedExpanded, eventFilter lets the press through, so the
    // controls in the panel's own contents can receive it.
    return state == VeskPresentationState::resting || state == VeskPresentationState::hoverPreview
        || state == VeskPresentationState::mediaTransient;
}
} // namespace

// The stage is copied, but its engine, panel and haptics are references and its appearance and
// hover strip plain pointers, so those objects, like the environment, have to outlive the host.
OpenVeskSurfaceHost::OpenVeskSurfaceHost(TavikNotchController &controller, AppServices &environment, const NotchSurfaceStage &stage)
    : m_controller(&controller)
    , m_environment(environment)
    , m_stage(stage)
{
    m_viewServices = std::make_unique<NotchViewServices>(controller, environment);
    m_viewServices->setOpenMainWindow(m_stage.openMainWindow);

    // The three contents are components of one small document, so each is made in a context
    // that already holds the view services.
    QQmlComponent contents(&m_stage.engine, contentsUrl);
    // The services are passed as an initial property so that bindings find them set on first
    // evaluation. The created object belongs to the caller, hence the reset into a unique_ptr; on
    // failure it is null.
    m_contents.reset(contents.createWithInitialProperties({{QStringLiteral("services"), QVariant::fromValue(m_viewServices.get())}}));
    if (!m_contents)
        qCWarning(lcNotchHost).noquote() << "The notch's views could not be made:" << contents.errorString();
    // Yields null when the document failed to load or has no such property, so the surface is
    // still built, only without that content.
    const auto component = [this](const char *name) {
        return m_contents ? m_contents->property(name).value<QQmlComponent *>() : nullptr;
    };
    const VeskPlatform platform{environment.scheduler(), environment.screens(), m_stage.panel, m_stage.haptics, m_stage.appearance};
    m_surface = std::make_unique<Vesk>(platform, VeskHoverBehavior::all, notchStyle, component("expanded"),
                                       component("compactLeading"), component("compactTrailing"));

    // With no placement yet, the initial sizes from the header stay in force until updateSizes()
    // brings others.
    if (const std::optional<VeskPlacement> &placement = controller.placement().current()) {
        m_configuredHoverSize = sizeOf(placement->hoverPreviewFrame);
        m_configuredTransientSize = sizeOf(placement->mediaTransientFrame);
        m_configuredPinnedSize = sizeOf(placement->pinnedExpandedFrame);
    }
    // Only two sizes go to the surface. The transient size has no slot of its own:
    // showMediaTransient() and updateSizes() put it in the pinned one while a transient shows.
    m_surface->setHoverExpandedInteractiveSize(m_configuredHoverSize);
    m_surface->setPinnedExpandedInteractiveSize(m_configuredPinnedSize);
    m_surface->setTransitionConfiguration(notchTransitions());
    m_surface->setPresentation(VeskPresentation::notch);
    m_surface->setBackdrop(VeskBackdrop::defaultBackdrop());

    QPointer<TavikNotchController> weak(&controller);
    Screens *screens = &environment.screens();
    // Candidates are tried in order: the placement's display, the main display, the first one
    // listed. The first two are checked against the current list, because a remembered number can
    // belong to a display that has gone. With a placement on 3, displays 1 and 2 present and 1 the
    // main one, the answer is 1.
    m_surface->setScreenProvider([weak, screens]() -> std::optional<quint32> {
        const QList<ScreenInfo> all = screens->screens();
        const auto exists = [&all](quint32 number) {
            return std::any_of(all.cbegin(), all.cend(), [number](const ScreenInfo &screen) { return screen.number == number; });
        };
        if (weak && weak->placement().current() && exists(weak->placement().current()->displayID))
            return weak->placement().current()->displayID;
        // Zero counts as no main display and falls through to the first in the list.
        if (const quint32 main = screens->mainDisplayID(); main != 0 && exists(main))
            return main;
        if (!all.isEmpty())
            return all.first().number;
        return std::nullopt;
    });
    QPointer<OpenVeskSurfaceHost> self(this);
    m_surface->setOnExpand([self, weak] {
        if (weak)
            weak->surfaceDidExpand();
        // A panel already on the screen opened in place: no new window will come to show.
        if (self)
            self->notePanelShown();
    });
    m_surface->setOnCompact([weak] {
        if (weak)
            weak->surfaceDidCompact();
    });
    m_surface->setOnHide([weak] {
        if (weak)
            weak->surfaceDidHide();
    });
    m_surface->setOnFileDrop([self, weak](const QList<QUrl> &urls) {
        // Where the button went up decides, however the drag moved since the last look.
        if (self)
            self->updateDropTarget();
        return weak && weak->drops().performDrop(urls);
    });
    // The target is refreshed before the question, so the controller answers for the side the
    // pointer is on now and not for the one seen at the last tick.
    m_surface->setDropOffer([self, weak] {
        if (self)
            self->updateDropTarget();
        return weak && weak->drops().takesDrop();
    });
    m_surface->setOnChromeTap([self, weak] {
        if (!self || !weak)
            return;
        // The pointer is in desktop coordinates, so it is mapped into the window's own, the form
        // eventFilter() also passes for a press.
        if (QQuickWindow *window = self->panelWindow())
            weak->handlePrimaryClick(window, window->mapFromGlobal(self->pointer()));
    });

    // Presses reach the application's filter before the window sees them, as a local monitor's do.
    qApp->installEventFilter(this);

    // Both flags are seeded before their signals are connected, so only a change from the present
    // value is forwarded.
    m_lastHovering = m_surface->isHovering();
    connect(m_surface.get(), &Vesk::isHoveringChanged, this, [this] { forwardHover(m_surface->isHovering()); });
    m_lastDragInFlight = m_surface->isDragInFlight();
    connect(m_surface.get(), &Vesk::isDragInFlightChanged, this, [this] { forwardDrag(m_surface->isDragInFlight()); });

    m_workspaceObserver = connect(&environment.accessibility(), &Accessibility::applicationActivated, this,
                                  &OpenVeskSurfaceHost::handleApplicationActivated);
    // The callback captures this unguarded. That holds because the host owns the strip and
    // destroys it before the surface that revealPanel() uses.
    if (m_stage.hoverStrip)
        m_hoverStrip = std::make_unique<NotchHoverStrip>(controller, *m_stage.hoverStrip, environment.screens(), [this] { revealPanel(); });
}

OpenVeskSurfaceHost::~OpenVeskSurfaceHost()
{
    // The filter goes first, so no event is handled by a host whose members are being taken down.
    qApp->removeEventFilter(this);
    disconnect(m_workspaceObserver);
    m_hoverStrip.reset();
    // Once the host is gone, no hide or destroyed notice will reach it to lift the hold, so it is
    // lifted here.
    if (m_controller)
        m_controller->setHeldByOpenedWindow(false);
    m_dragTargetTask.cancel();
    // The surface's contents reach the view services: they go first.
    m_surface.reset();
    // The surface was given components that live in this object, so it can go only after the
    // surface.
    m_contents.reset();
}

// Operations

void OpenVeskSurfaceHost::expand()
{
    // The slot may still hold a transient's size from showMediaTransient(), so the pinned size is
    // put back before opening.
    m_surface->setPinnedExpandedInteractiveSize(m_configuredPinnedSize);
    syncState();
    // An expanded surface needs no transition, only the pinned mode and a raise. Otherwise the
    // window may not exist yet, and it is configured from the callback.
    if (m_surface->state() == VeskState::expanded) {
        showPinnedExpanded();
        return;
    }
    QPointer<OpenVeskSurfaceHost> self(this);
    m_surface->expand(std::nullopt, [self] {
        if (self)
            self->configurePanel(false);
    });
}

void OpenVeskSurfaceHost::showPinnedExpanded()
{
    m_surface->setPinnedExpandedInteractiveSize(m_configuredPinnedSize);
    syncState();
    configurePanel(true);
    // Applied after syncState() so that the pinned mode wins even if the controller still reports
    // another state.
    apply(VeskPresentationState::pinnedExpanded);
}

void OpenVeskSurfaceHost::pinFromPreview()
{
    showPinnedExpanded();
    m_surface->updateInteractiveBounds();
}

void OpenVeskSurfaceHost::showMediaTransient(QSizeF size)
{
    m_configuredTransientSize = size;
    // Borrows the pinned slot: a 320 by 72 transient replaces, say, 500 by 160 there.
    // m_configuredPinnedSize keeps the pinned size for the next expand().
    m_surface->setPinnedExpandedInteractiveSize(size);
    apply(VeskPresentationState::mediaTransient);
    if (m_surface->state() == VeskState::expanded) {
        configurePanel(true);
        return;
    }
    QPointer<OpenVeskSurfaceHost> self(this);
    m_surface->expand(std::nullopt, [self] {
        if (self)
            self->configurePanel(false);
    });
}

void OpenVeskSurfaceHost::showHoverPreview()
{
    syncState();
    if (m_surface->state() != VeskState::expanded)
        m_surface->expand();
}

void OpenVeskSurfaceHost::revealPanel()
{
    syncState();
    if (m_surface->state() == VeskState::expanded)
        return;
    // From hidden the panel is a new window: it is named once it stands, as an expanding one is.
    QPointer<OpenVeskSurfaceHost> self(this);
    m_surface->expand(std::nullopt, [self] {
        if (self)
            self->configurePanel(false);
    });
}

void OpenVeskSurfaceHost::compact()
{
    syncState();
    // A second request while a compaction runs is dropped; startCompaction()'s callback clears the
    // flag.
    if (m_surface->state() == VeskState::compact || m_compactInFlight)
        return;
    m_compactInFlight = true;
    startCompaction();
}

void OpenVeskSurfaceHost::showResting()
{
    syncState();
    const bool compact = m_surface->state() == VeskState::compact;
    // Already compact on the right display, the notch needs no transition, just its window's name
    // and a cleared flag.
    if (compact && isOnPlacedDisplay()) {
        m_compactInFlight = false;
        configurePanel(false);
    } else if (compact) {
        // A display chosen while the notch rests: the compaction sets the panel up there.
        m_compactInFlight = true;
        startCompaction();
    } else if (!m_compactInFlight) {
        startCompaction();
    }
}

bool OpenVeskSurfaceHost::isOnPlacedDisplay() const
{
    const std::optional<ScreenInfo> screen = m_stage.panel.screen();
    const std::optional<VeskPlacement> &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    // Anything unknown counts as a match, so missing information does not start a compaction. A
    // panel on display 2 with a placement on display 1 gives false.
    return !screen || !screen->number || !placement || *screen->number == placement->displayID;
}

void OpenVeskSurfaceHost::hide()
{
    m_surface->hide();
}

void OpenVeskSurfaceHost::apply(VeskPresentationState state)
{
    // A transient and a pinned panel outlast the pointer leaving; a hover preview does not. Only
    // the pinned panel is interactive. The bounds are updated last, once both settings are in
    // place.
    m_surface->setStaysExpandedOnHoverExit(state == VeskPresentationState::mediaTransient
                                           || state == VeskPresentationState::pinnedExpanded);
    m_surface->setPanelInteractionMode(state == VeskPresentationState::pinnedExpanded ? VeskPanelInteractionMode::interactive
                                                                                      : VeskPanelInteractionMode::passive);
    m_surface->updateInteractiveBounds();
}

void OpenVeskSurfaceHost::updateSizes(QSizeF hover, QSizeF mediaTransient, QSizeF pinned)
{
    m_configuredHoverSize = hover;
    m_configuredTransientSize = mediaTransient;
    m_configuredPinnedSize = pinned;
    m_surface->setHoverExpandedInteractiveSize(hover);
    const VeskPresentationState state = m_controller ? m_controller->presentationState() : VeskPresentationState::resting;
    // The shared slot gets the size that fits the controller's present state. During a transient
    // the new pinned size is only stored, and expand() or showPinnedExpanded() sends it later.
    m_surface->setPinnedExpandedInteractiveSize(state == VeskPresentationState::mediaTransient ? mediaTransient : pinned);
    if (state == VeskPresentationState::hoverPreview || state == VeskPresentationState::mediaTransient
        || state == VeskPresentationState::pinnedExpanded)
        m_surface->updateInteractiveBounds();
}

// Helpers

void OpenVeskSurfaceHost::syncState()
{
    apply(m_controller ? m_controller->presentationState() : VeskPresentationState::resting);
}

void OpenVeskSurfaceHost::configurePanel(bool front)
{
    // The panel's window keeps above the others on its own, which is the level asked for here.
    QQuickWindow *window = panelWindow();
    // Without a window there is nothing to name, which is why the transitions call this again from
    // their callbacks.
    if (!window)
        return;
    window->setObjectName(panelIdentifier);
    window->setTitle(panelIdentifier);
    if (front)
        window->raise();
}

void OpenVeskSurfaceHost::startCompaction()
{
    QPointer<OpenVeskSurfaceHost> self(this);
    m_surface->compact(std::nullopt, [self] {
        if (!self)
            return;
        self->m_compactInFlight = false;
        self->configurePanel(false);
    });
}

void OpenVeskSurfaceHost::forwardHover(bool hovering)
{
    // The surface's signal may repeat a value; dropping repeats keeps entered and exited calls to
    // the controller alternating.
    if (m_lastHovering == hovering)
        return;
    m_lastHovering = hovering;
    if (m_hoverStrip)
        m_hoverStrip->setPanelHovering(hovering);
    if (!m_controller)
        return;
    if (hovering)
        m_controller->pointerEntered();
    else
        m_controller->pointerExited();
}

void OpenVeskSurfaceHost::forwardDrag(bool inFlight)
{
    if (m_lastDragInFlight == inFlight)
        return;
    m_lastDragInFlight = inFlight;
    // The controller learns of the drag before tracking starts, so the first target is written
    // while the drag is already marked as targeted.
    if (m_controller)
        m_controller->drops().setDragTargeted(inFlight);
    trackDropTarget(inFlight);
}

void OpenVeskSurfaceHost::trackDropTarget(bool dragging)
{
    // Cancelling first keeps a single chain of ticks running. The emptied handle is what
    // isTrackingDropTarget() reads once the drag has ended.
    m_dragTargetTask.cancel();
    m_dragTargetTask = {};
    if (dragging) {
        updateDropTarget();
        scheduleDropTargetUpdate();
    }
}

void OpenVeskSurfaceHost::scheduleDropTargetUpdate()
{
    QPointer<OpenVeskSurfaceHost> self(this);
    // Each run books the next, 40 ms later, until trackDropTarget() cancels the handle or the host
    // is gone.
    m_dragTargetTask = m_environment.scheduler().after(dropTargetInterval, [self] {
        if (!self)
            return;
        self->updateDropTarget();
        self->scheduleDropTargetUpdate();
    });
}

void OpenVeskSurfaceHost::updateDropTarget()
{
    QQuickWindow *window = panelWindow();
    if (!window || !m_controller)
        return;
    // The side the pointer is on, offered or not: the card shows nearby sharing missing, and a drop there is refused.
    const double centre = window->geometry().x() + window->geometry().width() / 2.0;
    // For a window at x 700 and 500 wide the centre is 950: a pointer at 949 picks the tray, one
    // at 950 airDrop.
    const NotchDropTarget target = pointer().x() < centre ? NotchDropTarget::tray : NotchDropTarget::airDrop;
    if (m_controller->drops().selectedTarget() != target)
        m_controller->drops().setSelectedTarget(target);
}

void OpenVeskSurfaceHost::notePanelShown()
{
    QQuickWindow *window = panelWindow();
    // Called both from the expand callback and on an expose event, since either may come first;
    // the strip is told only when the window is exposed and the surface is not hidden.
    if (m_hoverStrip && window && window->isExposed() && m_surface->state() != VeskState::hidden)
        m_hoverStrip->panelShown();
}

bool OpenVeskSurfaceHost::eventFilter(QObject *watched, QEvent *event)
{
    // Being installed on the application, the filter sees events for other objects too. It returns
    // false for those it merely observes, so they still reach their receivers.
    if (event->type() == QEvent::Expose && m_hoverStrip && watched == panelWindow()) {
        notePanelShown();
        return false;
    }
    // The isWindowType() test is what makes the static_cast to QWindow valid.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWindowType()) {
        followOpenedWindow(static_cast<QWindow *>(watched), event->type() == QEvent::Show);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || !m_controller || !watched->isWindowType())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    QQuickWindow *window = panelWindow();
    if (mouse->button() != Qt::LeftButton || !window || watched != window || !takesPrimaryClicks(m_controller->presentationState()))
        return false;
    m_controller->handlePrimaryClick(window, mouse->position());
    // Returning true consumes the press, so the panel's contents do not act on it as well.
    return true;
}

void OpenVeskSurfaceHost::followOpenedWindow(QWindow *window, bool shown)
{
    QQuickWindow *panel = panelWindow();
    bool opened = false;
    // A menu opened from another such menu (Share) names that one.
    for (QWindow *parent = window->transientParent(); parent && panel && !opened; parent = parent->transientParent())
        opened = parent == panel;
    // A window already followed is let through even if its chain no longer leads to the panel, so
    // that its hiding is still counted.
    if (!opened && !m_openedWindows.contains(window))
        return;
    // The contains() test keeps a repeated show from connecting destroyed twice.
    if (shown && opened && !m_openedWindows.contains(window)) {
        m_openedWindows.insert(window);
        connect(window, &QObject::destroyed, this, &OpenVeskSurfaceHost::forgetOpenedWindow);
    } else if (!shown) {
        disconnect(window, &QObject::destroyed, this, &OpenVeskSurfaceHost::forgetOpenedWindow);
        m_openedWindows.remove(window);
    }
    // The hold lasts until the set is empty: with a menu and its submenu open, closing the submenu
    // alone keeps it.
    if (m_controller)
        m_controller->setHeldByOpenedWindow(!m_openedWindows.isEmpty());
}

void OpenVeskSurfaceHost::forgetOpenedWindow(QObject *window)
{
    // By the time destroyed is emitted the QWindow part is gone, so the pointer serves only as a
    // key, which is why the set holds QObject pointers.
    m_openedWindows.remove(window);
    if (m_controller)
        m_controller->setHeldByOpenedWindow(!m_openedWindows.isEmpty());
}

void OpenVeskSurfaceHost::handleApplicationActivated(const RunningApplication &application)
{
    // On a later turn, as the activation notice would arrive.
    QPointer<TavikNotchController> weak(m_controller);
    // The application is captured by value because the reference ends with this call, and the
    // controller is checked again when the task runs.
    m_environment.scheduler().post([weak, application] {
        if (weak)
            weak->handleApplicationActivated(application);
    });
}

QPointF OpenVeskSurfaceHost::pointer() const
{
    return m_stage.pointer ? m_stage.pointer() : QPointF(QCursor::pos());
}

QQuickWindow *OpenVeskSurfaceHost::panelWindow() const
{
    // The panel is asked first, so the stage's function is called only while a window exists.
    return m_stage.panelWindow && m_stage.panel.hasWindow() ? m_stage.panelWindow() : nullptr;
}

#include "moc_OpenVeskSurfaceHost.cpp"
