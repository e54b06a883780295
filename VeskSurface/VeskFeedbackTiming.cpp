// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskFeedbackTiming.h"

#include <cmath>
#include <numbers>

// Turns a moment into a frame without keeping state: at() measures the time since the start,
// progressAt() places it within the run, and variantFor() picks the look. When there is no
// progress, at() returns the default frame, which is neither drawn nor running.
std::optional<double> VeskFeedbackFrame::progressAt(double elapsed, double duration, bool repeats)
{
    // Written as a negation so that a NaN duration is refused too.
    if (!(duration > 0) || !std::isfinite(elapsed))
        return std::nullopt;
    if (repeats) {
        // fmod keeps the sign of the elapsed time, so the time before the start reads as 0.
        const double p = std::fmod(elapsed, duration) / duration;
        return p > 0 ? p : 0;
    }
    const double p = elapsed / duration;
    if (!(p > 0))
        return 0;
    if (p >= 1)
        return std::nullopt;
    return p;
}

VeskFeedbackFrame::Variant VeskFeedbackFrame::variantFor(bool reduceMotion, bool respectsReduceMotion)
{
    return reduceMotion && respectsReduceMotion ? Variant::reduced : Variant::shimmer;
}

VeskFeedbackFrame VeskFeedbackFrame::at(const VeskFeedbackEvent &event, const QDateTime &now, bool reduceMotion)
{
    VeskFeedbackFrame frame;
    if (!event.startedAt.isValid() || !now.isValid())
        return frame;
    const double elapsed = double(event.startedAt.msecsTo(now)) / 1000.0;
    const std::optional<double> p = progressAt(elapsed, event.duration, event.repeats);
    if (!p)
        return frame;
    frame.variant = variantFor(reduceMotion, event.respectsReduceMotion);
    frame.progress = *p;
    // 0 at the start, 1 at p = 0.5.
    frame.brightness = std::sin(std::numbers::pi * *p);
    frame.running = true;
    return frame;
}
