// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchAnnouncement.h"

#include "AppServices.h"
#include "NotchCompactSource.h"
#include "NotchDropRouting.h"
#include "NotchSurfaceHosting.h"
#include "NotchTimer.h"
#include "TavikNotchController.h"

NotchAnnouncement::NotchAnnouncement(TavikNotchController &notch)
    : QObject(&notch)
    , m_notch(notch)
{
}

NotchAnnouncement::~NotchAnnouncement()
{
    m_task.cancel();
    m_supersedeTask.cancel();
}

void NotchAnnouncement::follow(NotchCompactSource *source, const QString &pageId)
{
    m_pageId = source ? pageId : QString();
    if (m_source == source)
        return;
    disconnect(m_requests);
    disconnect(m_updates);
    m_source = source;
    if (!source)
        return;
    m_requests = connect(source, &NotchCompactSource::announcementRequested, this, &NotchAnnouncement::handleRequest);
    m_updates = connect(source, &NotchCompactSource::updated, this, &NotchAnnouncement::handleUpdate);
}

Scheduler *NotchAnnouncement::scheduler() const
{
    AppServices *env = m_notch.environment();
    return env ? &env->scheduler() : nullptr;
}

void NotchAnnouncement::setDismissing(bool dismissing)
{
    if (m_isDismissing == dismissing)
        return;
    m_isDismissing = dismissing;
    Q_EMIT isDismissingChanged();
}

void NotchAnnouncement::setItem(QVariant item)
{
    if (m_item == item)
        return;
    m_item = std::move(item);
    Q_EMIT itemChanged();
}

void NotchAnnouncement::cancel()
{
    m_task.cancel();
    m_task = {};
    m_supersedeTask.cancel();
    m_supersedeTask = {};
    setItem({});
}

void NotchAnnouncement::handleRequest(const QVariant &item)
{
    if (!m_notch.drops().isIdle())
        return;
    if (m_notch.presentationState() == VeskPresentationState::mediaTransient) {
        m_notch.setTransitionAnimation(NotchTransitionAnimation::trackSwap);
        setItem(item);
    } else {
        // No pop-up over the hover preview, the open page or a hidden notch.
        if (m_notch.presentationState() != VeskPresentationState::resting)
            return;
        cancel();
        setDismissing(false);
        m_notch.setTransitionAnimation(NotchTransitionAnimation::transientIn);
        setItem(item);
        m_notch.setPresentationState(VeskPresentationState::mediaTransient);
        m_notch.refitHoverSizes();
        if (NotchSurfaceHosting *host = m_notch.ensureSurfaceHost())
            host->showMediaTransient(m_notch.placement().mediaTransientSize());
    }
    scheduleEnd();
}

void NotchAnnouncement::handleUpdate()
{
    if (m_notch.presentationState() == VeskPresentationState::mediaTransient) {
        const NotchAnnouncementRevision revision = m_source ? m_source->revise(m_item) : NotchAnnouncementRevision{};
        switch (revision.kind) {
        case NotchAnnouncementRevision::Kind::keep:
            // Its timer is not restarted.
            break;
        case NotchAnnouncementRevision::Kind::replace:
            setItem(revision.item);
            break;
        case NotchAnnouncementRevision::Kind::swap:
            m_notch.setTransitionAnimation(NotchTransitionAnimation::trackSwap);
            setItem(revision.item);
            break;
        case NotchAnnouncementRevision::Kind::withdraw:
            end(true);
            break;
        }
        return;
    }
    if (m_notch.presentationState() == VeskPresentationState::hoverPreview)
        m_notch.refitHoverSizes();
}

void NotchAnnouncement::scheduleEnd()
{
    startNotchTimer(scheduler(), m_task, duration, *this, [](NotchAnnouncement &self) {
        self.m_task = {};
        if (self.m_notch.presentationState() == VeskPresentationState::mediaTransient)
            self.end(true);
    });
}

void NotchAnnouncement::supersede()
{
    startNotchTimer(scheduler(), m_supersedeTask, supersedeDelay, *this, [](NotchAnnouncement &self) {
        self.m_supersedeTask = {};
        if (self.m_notch.presentationState() == VeskPresentationState::hoverPreview)
            self.setItem({});
    });
}

void NotchAnnouncement::end(bool animated)
{
    m_task.cancel();
    m_task = {};
    if (m_notch.presentationState() != VeskPresentationState::mediaTransient) {
        cancel();
        m_notch.showResting(animated);
        return;
    }
    if (!animated) {
        setDismissing(false);
        cancel();
        m_notch.showResting(false);
        return;
    }
    m_notch.setTransitionAnimation(NotchTransitionAnimation::transientOut);
    setDismissing(true);
    // Pointer entry does not call this off: the fade that began still ends at rest.
    startNotchTimer(scheduler(), m_task, dismissal, *this, [](NotchAnnouncement &self) {
        self.m_task = {};
        self.setDismissing(false);
        self.cancel();
        self.m_notch.showResting(true);
    });
}

#include "moc_NotchAnnouncement.cpp"
