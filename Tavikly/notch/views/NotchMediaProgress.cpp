// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMediaProgress.h"

#include <algorithm>

// No row at all when neither position nor duration is known. With a duration alone the middle is
// empty; with a position but no positive duration it is a plain track, which also avoids dividing
// by zero.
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
        // 45 s of 180 s gives 0.25. The position is an estimate for `time` and may run past the
        // end: 190 of 180 is held at 1.
        row.fraction = std::clamp(*elapsed / *snapshot.duration, 0.0, 1.0);
    } else {
        row.middle = Middle::track;
    }
    return row;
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
