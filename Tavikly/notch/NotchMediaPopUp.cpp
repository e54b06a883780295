// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMediaPopUp.h"

#include "AppServices.h"
#include "MediaChangeEvent.h"
#include "NotchDropRouting.h"
#include "NotchSurfaceHosting.h"
#include "NotchTimer.h"
#include "TavikNotchController.h"

// Drives the notch through its media pop-up: a playing item opens it or swaps its track, a timer
// ends it, and a fade leads back to rest. Media events come in through the two handlers, which
// change the snapshot and the controller's presentation state. m_task is the slot for both the
// showing time and the fade, while m_supersedeTask only clears the track after a hover has taken
// over. Both timers need the scheduler of the controller's environment.
NotchMediaPopUp::NotchMediaPopUp(TavikNotchController &notch)
    : QObject(&notch)
    , m_notch(notch)
{
}

NotchMediaPopUp::~NotchMediaPopUp()
{
    // Both callbacks work on this object, so neither is left pending when it goes.
    m_task.cancel();
    m_supersedeTask.cancel();
}

QVariant NotchMediaPopUp::snapshotValue() const
{
    return m_snapshot ? QVariant::fromValue(*m_snapshot) : QVariant();
}

Scheduler *NotchMediaPopUp::scheduler() const
{
    // Looked up at each use, as the controller may have no environment; the result is then null.
    AppServices *env = m_notch.environment();
    return env ? &env->scheduler() : nullptr;
}

void NotchMediaPopUp::setDismissing(bool dismissing)
{
    if (m_isDismissing == dismissing)
        return;
    m_isDismissing = dismissing;
    Q_EMIT isDismissingChanged();
}

void NotchMediaPopUp::setSnapshot(std::optional<MediaSessionSnapshot> snapshot)
{
    if (m_snapshot == snapshot)
        return;
    m_snapshot = std::move(snapshot);
    Q_EMIT snapshotChanged();
}

// Leaves isDismissing and the presentation state as they are: callers that end or reopen the
// pop-up set those themselves.
void NotchMediaPopUp::cancel()
{
    m_task.cancel();
    m_task = {};
    m_supersedeTask.cancel();
    m_supersedeTask = {};
    setSnapshot(std::nullopt);
}

void NotchMediaPopUp::handlePlayingItemChanged(const MediaChangeEvent &event)
{
    // An item that is not playing, or drops that are not idle, open nothing and leave a pop-up
    // already up to its running timer.
    if (event.snapshot.playbackState != MediaPlaybackState::playing || !m_notch.drops().isIdle())
        return;
    if (m_notch.presentationState() == VeskPresentationState::mediaTransient) {
        // Set before the snapshot, so that whoever reacts to snapshotChanged already finds the
        // swap's motion.
        m_notch.setTransitionAnimation(NotchTransitionAnimation::trackSwap);
        setSnapshot(event.snapshot);
    } else {
        // No pop-up over the hover preview, the open page or a hidden notch.
        if (m_notch.presentationState() != VeskPresentationState::resting)
            return;
        // A supersede timer still running from an earlier hover could otherwise clear the new
        // track, if the pointer came back before its 150 ms were over.
        cancel();
        setDismissing(false);
        m_notch.setTransitionAnimation(NotchTransitionAnimation::transientIn);
        setSnapshot(event.snapshot);
        // The track is already in place here, so the pop-up has something to show when the state
        // changes.
        m_notch.setPresentationState(VeskPresentationState::mediaTransient);
        m_notch.refitHoverSizes();
        if (NotchSurfaceHosting *host = m_notch.ensureSurfaceHost())
            host->showMediaTransient(m_notch.placement().mediaTransientSize());
    }
    // A track swapped in asks for the full 3000 ms, just as one that opens the pop-up does.
    scheduleEnd();
}

void NotchMediaPopUp::handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot)
{
    if (m_notch.presentationState() == VeskPresentationState::mediaTransient) {
        if (!snapshot || snapshot->playbackState != MediaPlaybackState::playing) {
            end(true);
            return;
        }
        // The same track with new progress leaves the pop-up as it is; its timer is not restarted.
        if (m_snapshot && snapshot->identity() != m_snapshot->identity()) {
            // A different track that arrives this way swaps in without a new timer, so it shows
            // only for what is left of the running one.
            m_notch.setTransitionAnimation(NotchTransitionAnimation::trackSwap);
            setSnapshot(*snapshot);
        } else if (m_snapshot && snapshot->artwork && snapshot->artwork != m_snapshot->artwork) {
            // A new track's cover is read after the track itself: the pop-up takes it when it comes.
            MediaSessionSnapshot withCover = *m_snapshot;
            // Only the cover is taken over; the other fields stay those of the snapshot on show.
            // An update without artwork does not remove a cover.
            withCover.artwork = snapshot->artwork;
            withCover.artworkSource = snapshot->artworkSource;
            setSnapshot(std::move(withCover));
        }
        return;
    }
    if (m_notch.presentationState() == VeskPresentationState::hoverPreview)
        m_notch.refitHoverSizes();
}

void NotchMediaPopUp::scheduleEnd()
{
    startNotchTimer(scheduler(), m_task, duration, *this, [](NotchMediaPopUp &self) {
        // Emptied first, since end() puts the fade's timer into the same slot.
        self.m_task = {};
        if (self.m_notch.presentationState() == VeskPresentationState::mediaTransient)
            self.end(true);
    });
}

void NotchMediaPopUp::supersede()
{
    startNotchTimer(scheduler(), m_supersedeTask, supersedeDelay, *this, [](NotchMediaPopUp &self) {
        self.m_supersedeTask = {};
        // The track is dropped only from a preview; a pop-up that is up by then keeps its own.
        if (self.m_notch.presentationState() == VeskPresentationState::hoverPreview)
            self.setSnapshot(std::nullopt);
    });
}

// Takes one of three ways. In any state but the pop-up's it clears up and rests the notch; without
// animation it does the same at once from the pop-up; otherwise the notch rests only after the 180
// ms fade, and the snapshot stays until then so that there is a track to fade.
void NotchMediaPopUp::end(bool animated)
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
    startNotchTimer(scheduler(), m_task, dismissal, *this, [](NotchMediaPopUp &self) {
        self.m_task = {};
        self.setDismissing(false);
        self.cancel();
        self.m_notch.showResting(true);
    });
}

#include "moc_NotchMediaPopUp.cpp"
