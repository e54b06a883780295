// SPDX-License-Identifier: GPL-3.0-or-later
// The surface and the pointer: hover and the layout grace, file-drag sessions, the panel's
// set-up with the rectangles that take the pointer and drops, and the captured clicks.
#include "Vesk.h"

#include "VeskHaptics.h"
#include "VeskPanelBackend.h"
#include "VeskScreenGeometry.h"

#include <algorithm>

namespace
{
// Turns hover, drag and screen events into state transitions, and keeps the rectangles in which
// the panel takes clicks and drops. Reported chrome bounds, or an estimate from the notch size
// until there are some, pass through applyInteractiveRect, which adjusts them to the state and
// grows them on all sides. setUpWindow leaves the new panel hidden, so fadeInWindow has to follow
// it; clicks come back through the handlers it installs.
QRectF grown(const QRectF &rect)
{
    return rect.adjusted(-Vesk::boundsGrowth, -Vesk::boundsGrowth, Vesk::boundsGrowth, Vesk::boundsGrowth);
}

// A size of 400 in a container 1000 wide gets its left edge at 300. A container width of 0 would
// put it at -200, so callers check the width first where it may be unknown.
QRectF centredAtTop(double containerWidth, const QSizeF &size)
{
    return QRectF((containerWidth - size.width()) / 2, 0, size.width(), size.height());
}

} // namespace

// Hover and layout grace

void Vesk::handleHover(bool hovering)
{
    // Repeated reports of the same value stop here; otherwise each would play the haptic pattern
    // and start the transition again.
    if (m_state == VeskState::hidden || hovering == m_isHovering)
        return;
    // Goes before the bounds update, because applyInteractiveRect reads the hover flag to decide
    // whether to widen the area.
    setHovering(hovering);
    updateInteractiveBounds();
    if (m_hoverBehavior.contains(VeskHoverBehavior::hapticFeedback))
        m_platform.haptics.performAlignment();
    // A surface that stays open still gets its new bounds and haptics above; just the compact
    // transition is left out.
    if (!hovering && keepsExpanded())
        return;
    const std::optional<ScreenInfo> screen = panelOrResolvedScreen();
    if (!screen)
        return;
    const ScreenInfo s = *screen;
    startTransition([hovering, s](Vesk &self, const std::shared_ptr<Task> &task) {
        if (hovering)
            self.runExpandTransition(task, s, true);
        else
            self.runCompactTransition(task, s, true);
    });
}

void Vesk::expandedContentSizeChanged()
{
    if (m_state == VeskState::expanded)
        beginLayoutGrace();
}

// Restarts the full wait on each call. The earlier timer is cancelled first, or it would end the
// new grace too early.
void Vesk::beginLayoutGrace()
{
    m_layoutGraceTask.cancel();
    setLayoutGraceActive(true);
    // The pointer turns null when the surface is destroyed, so a timer that fires later does
    // nothing.
    QPointer<Vesk> self(this);
    m_layoutGraceTask = m_platform.scheduler.after(waitDuration(resolvedLayoutGraceDuration()), [self] {
        if (!self)
            return;
        self->setLayoutGraceActive(false);
        self->m_layoutGraceTask = {};
    });
}

void Vesk::endLayoutGrace()
{
    m_layoutGraceTask.cancel();
    m_layoutGraceTask = {};
    setLayoutGraceActive(false);
}

// Drags

Qt::DropAction Vesk::dragEntered(const QList<QUrl> &)
{
    // The prior state is recorded only on the first entry of a session. A second entry would
    // otherwise record the state that the drag itself opened, and leaving would not return to the
    // one before it.
    if (!m_dragSession.active) {
        const VeskState before = m_state;
        setDragSession(DragSession::activeFrom(before));
        const bool closed = before == VeskState::compact || before == VeskState::hidden;
        if (const std::optional<ScreenInfo> screen = closed ? panelOrResolvedScreen() : std::nullopt) {
            const ScreenInfo s = *screen;
            startTransition([s](Vesk &self, const std::shared_ptr<Task> &task) { self.runExpandTransition(task, s, true); });
        }
    }
    // The surface opens all the same: it shows where the drop would go, and why not.
    return !m_dropOffer || m_dropOffer() ? Qt::CopyAction : Qt::IgnoreAction;
}

void Vesk::dragExited()
{
    endDragSession(true);
}

// An accepted drop ends the session and leaves the surface as it is; a refused one, or one without
// a handler, also brings back the state from before the drag.
bool Vesk::dropFiles(const QList<QUrl> &urls)
{
    const bool accepted = m_onFileDrop ? m_onFileDrop(urls) : false;
    endDragSession(!accepted);
    return accepted;
}

void Vesk::endDragSession(bool restore)
{
    if (!m_dragSession.active)
        return;
    // Read before the session is replaced by an idle one, which no longer holds this drag's state.
    const VeskState before = m_dragSession.stateBeforeEntry;
    setDragSession(DragSession::idle());
    if (restore)
        restoreStateAfterDrag(before);
}

// Compacting needs a screen and is skipped without one; hiding needs none.
void Vesk::restoreStateAfterDrag(VeskState before)
{
    switch (before) {
    case VeskState::expanded:
        return;
    case VeskState::compact: {
        const std::optional<ScreenInfo> screen = panelOrResolvedScreen();
        if (!screen)
            return;
        const ScreenInfo s = *screen;
        startTransition([s](Vesk &self, const std::shared_ptr<Task> &task) { self.runCompactTransition(task, s, true); });
        return;
    }
    case VeskState::hidden:
        startTransition([](Vesk &self, const std::shared_ptr<Task> &task) { self.runHideTransition(task); });
        return;
    }
}

// Interactive bounds and clicks

void Vesk::reportChromeBounds(const QRectF &bounds)
{
    // Empty sizes and sizes that are not a number both fail this test, so the last usable bounds
    // are kept.
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return;
    m_lastReportedChromeBounds = bounds;
    applyInteractiveRect(bounds);
}

void Vesk::updateInteractiveBounds()
{
    if (m_lastReportedChromeBounds.width() > 0 && m_lastReportedChromeBounds.height() > 0)
        return applyInteractiveRect(m_lastReportedChromeBounds);
    const double width = hasWindow() ? m_platform.panel.containerSize().width() : 0;
    if (!(width > 0))
        return;
    // With a corner radius of 6 and a notch 300 wide this gives 24 + 300 + 40 = 364, which starts
    // at 318 in a container 1000 wide.
    const double w = 4 * m_style.topCornerRadius + m_notchSize.width() + 40;
    const double h = std::max(m_notchSize.height(), m_menubarHeight);
    applyInteractiveRect(QRectF((width - w) / 2, 0, w, h));
}

QRectF Vesk::expandedInteractiveRect(double width) const
{
    return centredAtTop(width, m_staysExpandedOnHoverExit ? m_pinnedExpandedInteractiveSize : m_hoverExpandedInteractiveSize);
}

void Vesk::applyInteractiveRect(QRectF rect)
{
    if (!hasWindow())
        return;
    const double width = m_platform.panel.containerSize().width();
    const bool measured = width > 0;
    // While hovered, or expanded and pinned, the area also covers the expanded size, even if the
    // chrome reported so far is smaller.
    if (measured && (m_isHovering || (m_state == VeskState::expanded && m_staysExpandedOnHoverExit)))
        rect = rect.united(expandedInteractiveRect(width));
    m_platform.panel.setInteractiveBounds(grown(rect));
    // The compact surface accepts drags over the whole pinned size, a larger target than its click
    // area.
    const QRectF drag = m_state == VeskState::compact && measured ? centredAtTop(width, m_pinnedExpandedInteractiveSize) : rect;
    m_platform.panel.setDragReceptionBounds(grown(drag));
}

// A captured click never reaches the content, so a pinned expanded surface leaves clicks to its
// content.
bool Vesk::capturesPrimaryClick() const
{
    switch (m_state) {
    case VeskState::hidden:
        return false;
    case VeskState::compact:
        return true;
    case VeskState::expanded:
        break;
    }
    return !m_staysExpandedOnHoverExit;
}

void Vesk::handleChromeTap()
{
    // Must match the states in capturesPrimaryClick; a state captured there but left out here
    // would swallow clicks without a callback.
    const bool taps = m_state == VeskState::compact || (m_state == VeskState::expanded && !m_staysExpandedOnHoverExit);
    if (taps && m_onChromeTap)
        m_onChromeTap();
}

// The panel

void Vesk::setUpWindow(const ScreenInfo &screen)
{
    closeWindow();
    const Rect notch = VeskScreenGeometry::notchRectOrFallback(screen);
    const QSizeF notchSize(notch.width(), notch.height());
    if (m_notchSize != notchSize) {
        m_notchSize = notchSize;
        Q_EMIT notchSizeChanged();
    }
    const double menubar = VeskScreenGeometry::menuBarHeight(screen.frame, screen.visibleFrame);
    if (m_menubarHeight != menubar) {
        m_menubarHeight = menubar;
        Q_EMIT menubarHeightChanged();
    }
    const VeskChromeForm form = resolvedForm(m_presentation, VeskScreenGeometry::notchRect(screen).has_value());
    if (m_layoutForm != form) {
        m_layoutForm = form;
        Q_EMIT layoutFormChanged();
    }

    // Follows the size, height and form updates, so whatever reads them during set-up finds the
    // values for this screen.
    m_platform.panel.setUp(*this, screen);
    QPointer<Vesk> self(this);
    m_platform.panel.setClickHandlers([self] { return self && self->capturesPrimaryClick(); },
                                      [self] {
                                          if (self)
                                              self->handleChromeTap();
                                      });

    // The first rectangles, before the root view reports its chrome: the notch block widened
    // by the flares, and the pinned size for drops.
    const double width = screen.frame.width();
    // Based on the screen's width, since the panel's container size may still be empty before
    // layout.
    const double w = 4 * m_style.topCornerRadius + m_notchSize.width() + 40;
    const double h = std::max(m_notchSize.height(), m_menubarHeight);
    m_platform.panel.setInteractiveBounds(grown(QRectF((width - w) / 2, 0, w, h)));
    m_platform.panel.setDragReceptionBounds(grown(centredAtTop(width, m_pinnedExpandedInteractiveSize)));
}

void Vesk::fadeInWindow()
{
    m_platform.panel.fadeIn();
}

void Vesk::closeWindow()
{
    if (hasWindow())
        m_platform.panel.close();
}

void Vesk::relayoutWindow(const ScreenInfo &screen)
{
    // Cancelled first, so that a transition begun for the old panel does not carry on with the new
    // one.
    cancelTransition();
    setUpWindow(screen);
    fadeInWindow();
}

// A hidden surface just drops its panel. A visible one is rebuilt on the resolved screen, and
// keeps its present panel if none resolves.
void Vesk::handleScreenParametersChange()
{
    if (m_state == VeskState::hidden) {
        cancelTransition();
        closeWindow();
        return;
    }
    if (const std::optional<ScreenInfo> screen = resolveScreen())
        relayoutWindow(*screen);
}
