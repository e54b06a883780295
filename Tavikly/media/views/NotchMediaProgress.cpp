// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMediaProgress.h"

#include <algorithm>
#include <cmath>

std::optional<NotchMediaProgress> NotchMediaProgress::at(const MediaSessionSnapshot &snapshot, Scheduler::TimePoint time)
{
    if (!snapshot.progress && !snapshot.duration)
        return std::nullopt;
    NotchMediaProgress row;
    const std::optional<double> elapsed = snapshot.progress ? snapshot.estimatedProgress(time) : std::nullopt;
    row.elapsedText = playbackTimeText(elapsed);
    row.durationText = playbackTimeText(snapshot.duration);
    if (!elapsed) {
        row.middle = Middle::empty;
    } else if (snapshot.duration && *snapshot.duration > 0) {
        row.middle = Middle::bar;
        row.fraction = std::clamp(*elapsed / *snapshot.duration, 0.0, 1.0);
    } else {
        row.middle = Middle::track;
    }
    return row;
}

std::optional<Scheduler::Duration> NotchMediaProgress::untilChange(const MediaSessionSnapshot &snapshot, Scheduler::TimePoint time,
                                                                   double barPixels)
{
    const std::optional<double> elapsed = snapshot.estimatedProgress(time);
    if (!elapsed || snapshot.playbackState != MediaPlaybackState::playing)
        return std::nullopt;
    const bool bounded = snapshot.duration && *snapshot.duration > 0;
    if (bounded && *elapsed >= *snapshot.duration)
        return std::nullopt; // held at the length
    double seconds = std::floor(*elapsed) + 1 - *elapsed;
    if (bounded && barPixels >= 1) {
        const double perPixel = *snapshot.duration / std::floor(barPixels);
        seconds = std::min(seconds, (std::floor(*elapsed / perPixel) + 1) * perPixel - *elapsed);
    }
    const auto soonest = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::seconds(1)) / mostRedrawsPerSecond;
    return std::max(soonest, std::chrono::ceil<Scheduler::Duration>(std::chrono::duration<double>(seconds)));
}

QString NotchMediaProgress::middleName() const
{
    switch (middle) {
    case Middle::bar:
        return QStringLiteral("bar");
    case Middle::track:
        return QStringLiteral("track");
    case Middle::empty:
        break;
    }
    return QStringLiteral("empty");
}

#include "moc_NotchMediaProgress.cpp"
