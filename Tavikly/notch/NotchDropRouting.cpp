// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchDropRouting.h"

#include "NotchAnnouncement.h"
#include "NotchSurfaceHosting.h"
#include "TavikNotchController.h"

namespace
{
//! Only files of this machine can be staged: a file URL naming another host is not one.
QList<QUrl> localFiles(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    for (const QUrl &url : urls) {
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty())
            kept.append(url);
    }
    return kept;
}
} // namespace

NotchDropRouting::NotchDropRouting(TavikNotchController &notch)
    : QObject(&notch)
    , m_notch(notch)
{
}

void NotchDropRouting::setHandler(NotchDropHandling *handler)
{
    m_handler = handler;
}

bool NotchDropRouting::isNearbySharingAvailable() const
{
    return m_handler && m_handler->isNearbySharingAvailable();
}

bool NotchDropRouting::takesDrop() const
{
    if (!m_handler || !m_notch.pages().isRouteAvailable(m_handler->pageId()))
        return false;
    // Nearby sharing where there is none: refused, rather than kept where it was not put.
    return m_selectedTarget != NotchDropTarget::airDrop || m_handler->isNearbySharingAvailable();
}

void NotchDropRouting::setSession(NotchDragSession session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void NotchDropRouting::reset()
{
    setSession(NotchDragSession::idle());
}

void NotchDropRouting::setSelectedTarget(NotchDropTarget target)
{
    if (m_selectedTarget == target)
        return;
    m_selectedTarget = target;
    Q_EMIT selectedTargetChanged();
}

void NotchDropRouting::pinOnDropPage()
{
    m_notch.setTransitionAnimation(NotchTransitionAnimation::route);
    m_notch.setContentRoute(m_handler ? m_handler->pageId() : NotchPageHost::homePageId());
    m_notch.setTransitionAnimation(NotchTransitionAnimation::none);
    m_notch.setPresentationState(VeskPresentationState::pinnedExpanded);
}

void NotchDropRouting::setDragTargeted(bool entered)
{
    if (entered) {
        if (!isIdle())
            return;
        m_notch.cancelHoverExit();
        m_notch.announcement().cancel();
        m_routeBeforeDrag = m_notch.contentRoute();
        m_presentationBeforeDrag = m_notch.presentationState();
        m_acceptedCurrentDrop = false;
        setSelectedTarget(NotchDropTarget::tray);
        setSession(NotchDragSession::choosing(m_routeBeforeDrag));
        // Straight to the page: no module check and none of a page's own work.
        const bool wasOpen = isExpanded(m_presentationBeforeDrag);
        pinOnDropPage();
        if (NotchSurfaceHosting *host = m_notch.ensureSurfaceHost()) {
            if (wasOpen)
                host->showPinnedExpanded();
            else
                host->expand();
            host->apply(VeskPresentationState::pinnedExpanded);
        }
        m_notch.setCompactObservation(NotchObservation::visible);
        return;
    }
    if (isIdle() || m_acceptedCurrentDrop)
        return;
    setSession(NotchDragSession::idle());
    m_notch.setTransitionAnimation(NotchTransitionAnimation::route);
    m_notch.setContentRoute(m_routeBeforeDrag);
    restorePresentationBeforeDrag();
}

void NotchDropRouting::restorePresentationBeforeDrag()
{
    m_notch.setTransitionAnimation(NotchTransitionAnimation::none);
    m_notch.setPresentationState(m_presentationBeforeDrag);
    if (m_presentationBeforeDrag == VeskPresentationState::hidden) {
        if (NotchSurfaceHosting *host = m_notch.surfaceHost())
            host->hide();
        return;
    }
    NotchSurfaceHosting *host = m_notch.ensureSurfaceHost();
    if (!host)
        return;
    switch (m_presentationBeforeDrag) {
    case VeskPresentationState::resting:
        host->showResting();
        break;
    case VeskPresentationState::hoverPreview:
        host->showHoverPreview();
        break;
    case VeskPresentationState::mediaTransient:
        host->showMediaTransient(m_notch.placement().mediaTransientSize());
        break;
    case VeskPresentationState::pinnedExpanded:
        host->showPinnedExpanded();
        break;
    case VeskPresentationState::hidden:
        break;
    }
}

bool NotchDropRouting::performDrop(const QList<QUrl> &urls)
{
    const QList<QUrl> files = localFiles(urls);
    if (files.isEmpty())
        return false;
    // The drag-leave that follows a refused drop puts back the earlier page.
    if (!takesDrop())
        return false;
    m_acceptedCurrentDrop = true;
    if (m_selectedTarget == NotchDropTarget::airDrop) {
        setSession(NotchDragSession::sharing());
        m_handler->sendNearby(files, [self = QPointer<NotchDropRouting>(this)] {
            if (self)
                self->sharingDidFinish();
        });
        return true;
    }
    m_handler->keep(files);
    setSession(NotchDragSession::idle());
    pinOnDropPage();
    if (NotchSurfaceHosting *host = m_notch.ensureSurfaceHost())
        host->apply(VeskPresentationState::pinnedExpanded);
    m_notch.setCompactObservation(NotchObservation::visible);
    return true;
}

void NotchDropRouting::sharingDidFinish()
{
    setSession(NotchDragSession::idle());
    m_notch.collapse();
}

#include "moc_NotchDropRouting.cpp"
