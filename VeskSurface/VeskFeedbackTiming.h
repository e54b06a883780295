// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskFeedbackEvent.h"

#include <QDateTime>
#include <QPointF>

#include <optional>

/*!
 * \brief What the feedback light draws at one moment: which variant, at which point of its run
 * and how bright. A pure function of the event, the time and the reduce-motion setting.
 *
 * Progress p runs from 0 to 1 over one duration (the time before the start counts as 0); a
 * repeating event starts again every duration, any other is drawn no more once p passes 1. The
 * brightness envelope s = sin(π p) fades each run in and out by itself.
 */
struct VeskFeedbackFrame {
    //! What is drawn: nothing, the full shimmer (glow and sweep), or the reduced pulse.
    enum class Variant { none, shimmer, reduced };

    Variant variant = Variant::none;
    //! Progress p of the current run, 0 to 1 (0 when nothing is drawn).
    double progress = 0;
    //! The envelope s = sin(π p).
    double brightness = 0;
    //! Whether later frames may still differ: the run has not ended or it repeats. False with nothing to draw ever again.
    bool running = false;

    //! The frame of \a event at \a now; \a reduceMotion is the desktop's setting (animations off).
    [[nodiscard]] static VeskFeedbackFrame at(const VeskFeedbackEvent &event, const QDateTime &now, bool reduceMotion);
    //! Progress at \a elapsed seconds since the start; nothing when no variant is drawn then.
    [[nodiscard]] static std::optional<double> progressAt(double elapsed, double duration, bool repeats);
    //! The variant for the setting and the event's wish: reduced only when both ask for it.
    [[nodiscard]] static Variant variantFor(bool reduceMotion, bool respectsReduceMotion);

    //! Where the sweep's gradient starts and ends, as unit points of the outline's bounds, at progress \a p.
    [[nodiscard]] static QPointF sweepStart(double p) { return {1.5 * p - 0.5, 0.5}; }
    [[nodiscard]] static QPointF sweepEnd(double p) { return {1.5 * p, 0.5}; }

    //! The layers' opacities: the glow and the sweep of the shimmer, the one outline of the reduced pulse.
    [[nodiscard]] double glowOpacity() const { return variant == Variant::shimmer ? 0.9 * brightness : 0; }
    [[nodiscard]] double sweepOpacity() const { return variant == Variant::shimmer ? brightness : 0; }
    [[nodiscard]] double pulseOpacity() const { return variant == Variant::reduced ? 0.7 * brightness : 0; }

    bool operator==(const VeskFeedbackFrame &) const = default;
};
