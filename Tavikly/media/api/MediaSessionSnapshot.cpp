// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaSessionSnapshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace
{
// Chooses one session among the readings of several sources and keeps its timing steady from one
// publication to the next. Selection runs as a chain: relevantSnapshots() filters the list,
// preferredSnapshot() narrows it to playing sessions and picks one, and mergingTiming() fills gaps
// in the pick. continuing() then compares the result with the previous publication through
// identity() and estimatedProgress(). The steps work on copies, so their order is the only thing
// that ties them together.
QString normalised(const QString &text)
{
    // QChar::isSpace covers the Unicode white-space and line-break characters.
    return text.trimmed().toLower();
}

std::optional<qint64> wholeSeconds(std::optional<double> seconds)
{
    // Beyond 2^53 a double holds only whole numbers anyway, and rounding it into 64 bits is
    // no longer safe.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 0x1p53)
        return std::nullopt;
    return static_cast<qint64>(std::round(*seconds));
}

// A NaN fails the comparison and comes back unchanged; only values below zero become 0.
double atLeastZero(double seconds)
{
    return seconds < 0 ? 0.0 : seconds;
}

bool isPlaying(const MediaSessionSnapshot &snapshot)
{
    return snapshot.playbackState == MediaPlaybackState::playing;
}

// Progress is tested for presence, not size, so a track at position 0 still has timing.
bool hasTiming(const MediaSessionSnapshot &snapshot)
{
    return snapshot.duration && *snapshot.duration > 0 && snapshot.progress;
}
} // namespace

MediaSessionIdentity MediaSessionSnapshot::identity() const
{
    return {normalised(sourceIdentifier), normalised(title), normalised(artist), wholeSeconds(duration)};
}

std::optional<double> MediaSessionSnapshot::estimatedProgress(Scheduler::TimePoint time) const
{
    if (!progress)
        return std::nullopt;
    const double elapsed = std::chrono::duration<double>(time - lastObservedAt).count();
    // A time at or before the observation leaves the position where it was rather than moving it
    // back.
    if (!isPlaying(*this) || !(elapsed > 0))
        return atLeastZero(*progress);
    double value = atLeastZero(*progress + elapsed);
    // With progress 58 and a length of 60, five seconds later the sum of 63 is held at 60; without
    // a known length it stays 63.
    if (duration && *duration > 0)
        value = std::min(value, *duration);
    return value;
}

std::optional<MediaSessionSnapshot> MediaSessionSnapshot::preferredSnapshot(const QList<MediaSessionSnapshot> &snapshots)
{
    const QList<MediaSessionSnapshot> candidates = relevantSnapshots(snapshots);
    if (candidates.isEmpty())
        return std::nullopt;

    QList<MediaSessionSnapshot> pool;
    std::copy_if(candidates.cbegin(), candidates.cend(), std::back_inserter(pool), isPlaying);
    if (pool.isEmpty())
        pool = candidates;

    const auto system = std::find_if(pool.cbegin(), pool.cend(), [](const MediaSessionSnapshot &snapshot) {
        return snapshot.sourceIdentifier == systemSourceIdentifier;
    });
    // Timing is borrowed from candidates, not pool, so a paused companion can still lend its
    // length to a playing session.
    if (system != pool.cend())
        return system->mergingTiming(candidates);

    // The first of the highest scores: what a stable sort, higher first, would put in front.
    const auto best = std::max_element(pool.cbegin(), pool.cend(), [](const MediaSessionSnapshot &a, const MediaSessionSnapshot &b) {
        return a.selectionScore() < b.selectionScore();
    });
    return best->mergingTiming(candidates);
}

MediaSessionSnapshot MediaSessionSnapshot::continuing(const std::optional<MediaSessionSnapshot> &previous, Scheduler::TimePoint now) const
{
    MediaSessionSnapshot result = *this;
    if (isPlaying(*this) && progress && previous && isPlaying(*previous) && previous->progress && previous->identity() == identity()) {
        const std::optional<double> expected = previous->estimatedProgress(now);
        // If 30 was published ten seconds ago, the estimate is 40: a reading of 38 is replaced by
        // 40, while 39.5 is within the second's tolerance and stays, as does a jump ahead to 55.
        if (expected && *expected > *progress + 1.0)
            result.progress = expected;
    }
    // The progress now belongs to this moment, so the stamp must move with it; an older stamp
    // would make the next estimate count the same seconds twice.
    result.lastObservedAt = now;
    return result;
}

QList<MediaSessionSnapshot> MediaSessionSnapshot::relevantSnapshots(const QList<MediaSessionSnapshot> &snapshots)
{
    const QSet<QString> &browsers = browserBundleIdentifiers();
    // Only the source identifier counts here: a system session that merely names a browser as its
    // application does not prove that a tab source is reporting.
    const bool hasBrowserSource = std::any_of(snapshots.cbegin(), snapshots.cend(), [&](const MediaSessionSnapshot &snapshot) {
        return browsers.contains(snapshot.sourceIdentifier.toLower());
    });
    if (hasBrowserSource)
        return snapshots;

    QList<MediaSessionSnapshot> kept;
    for (const MediaSessionSnapshot &snapshot : snapshots) {
        const bool ofBrowser = browsers.contains(snapshot.sourceIdentifier.toLower())
            || (snapshot.sourceApplicationBundleID && browsers.contains(snapshot.sourceApplicationBundleID->toLower()));
        if (isPlaying(snapshot) || !ofBrowser)
            kept.append(snapshot);
    }
    return kept;
}

int MediaSessionSnapshot::selectionScore() const
{
    // A title of blanks counts as a title.
    return (hasTiming(*this) ? 50 : 0) + (title.isEmpty() ? 0 : 10);
}

MediaSessionSnapshot MediaSessionSnapshot::mergingTiming(const QList<MediaSessionSnapshot> &candidates) const
{
    const bool isSystem = sourceIdentifier == systemSourceIdentifier;
    const std::optional<QString> chosenBundle =
        sourceApplicationBundleID ? std::optional<QString>(sourceApplicationBundleID->toLower()) : std::nullopt;

    const auto donor = std::find_if(candidates.cbegin(), candidates.cend(), [&](const MediaSessionSnapshot &candidate) {
        if (candidate.sourceIdentifier == sourceIdentifier || !hasTiming(candidate))
            return false;
        if (isSystem)
            return true;
        // Same application: by the companion's bundle identifier when it reports one, or by
        // its source identifier, which for the player scripts is the application's.
        return chosenBundle
            && ((candidate.sourceApplicationBundleID && candidate.sourceApplicationBundleID->toLower() == *chosenBundle)
                || candidate.sourceIdentifier.toLower() == *chosenBundle);
    });
    if (donor == candidates.cend())
        return *this;

    // With a companion at 31 of 240 seconds, a system session with length 0 and position 12
    // becomes 31 of 240; another source with the same values keeps 12 and takes only the length.
    MediaSessionSnapshot result = *this;
    if (!duration || *duration == 0)
        result.duration = donor->duration;
    // A companion's position wins over the system source's own.
    if (isSystem || !progress)
        result.progress = donor->progress;
    return result;
}

const QSet<QString> &browserBundleIdentifiers()
{
    // Built once on first use. Entries must be lower-case, because the lookups in this file
    // lower-case their key first.
    static const QSet<QString> identifiers{
        QStringLiteral("com.apple.safari"),
        QStringLiteral("com.google.chrome"),
        QStringLiteral("com.brave.browser"),
        QStringLiteral("com.microsoft.edgemac"),
        // Browsers whose sessions reach the system source only (NowPlaying::browserIdentifier).
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.vivaldi.vivaldi"),
        QStringLiteral("com.operasoftware.opera"),
        QStringLiteral("org.gnome.epiphany"),
    };
    return identifiers;
}

QString playbackTimeText(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds))
        return QStringLiteral("--:--");
    const double whole = std::floor(*seconds);
    // The limits are tested before the cast, since casting a double outside the 64-bit range is
    // undefined. An input of 754.9 becomes 754 and shows as 12:34.
    const qint64 total = whole <= 0 ? 0 : whole >= 0x1p63 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(whole);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

#include "moc_MediaSessionSnapshot.cpp"
