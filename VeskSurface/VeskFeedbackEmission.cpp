// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's feedback: an event made on request, held back while hidden, cleared on time.
#include "Vesk.h"

#include <chrono>
#include <utility>

namespace
{
// A duration is scheduled only while its nanoseconds fit a signed 64-bit count.
constexpr double longestFeedbackSeconds = 9.2e9;
} // namespace

void Vesk::emitFeedback(VeskFeedback effect, const QColor &tint, double duration, bool repeats)
{
    if (effect == VeskFeedback::none)
        return;
    VeskFeedbackEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = QDateTime::currentDateTimeUtc();
    event.effect = effect;
    event.duration = duration;
    event.tint = tint;
    event.respectsReduceMotion = true;
    event.repeats = repeats;
    if (m_state == VeskState::hidden) {
        m_pendingFeedback = event;
        return;
    }
    showFeedback(event);
    m_pendingFeedback.reset();
}

void Vesk::deliverPendingFeedback(VeskState state)
{
    if (state == VeskState::hidden || !m_pendingFeedback)
        return;
    const VeskFeedbackEvent event = *std::exchange(m_pendingFeedback, std::nullopt);
    showFeedback(event);
}

void Vesk::showFeedback(const VeskFeedbackEvent &event)
{
    m_feedbackClearTask.cancel();
    m_feedbackClearTask = {};
    setFeedbackEvent(event);
    // A repeating event, or one whose length is no number the clock can hold, stays until replaced.
    if (event.repeats || !(event.duration > 0) || !(event.duration < longestFeedbackSeconds))
        return;
    QPointer<Vesk> self(this);
    const QUuid id = event.id;
    const auto duration = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(event.duration));
    m_feedbackClearTask = m_platform.scheduler.after(duration, [self, id] {
        if (!self)
            return;
        if (self->m_feedbackEvent && self->m_feedbackEvent->id == id)
            self->setFeedbackEvent(std::nullopt);
        self->m_feedbackClearTask = {};
    });
}

void Vesk::setFeedbackEvent(const std::optional<VeskFeedbackEvent> &event)
{
    if (m_feedbackEvent == event)
        return;
    m_feedbackEvent = event;
    Q_EMIT feedbackEventChanged();
}
