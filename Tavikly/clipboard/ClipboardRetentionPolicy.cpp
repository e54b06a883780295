// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardRetentionPolicy.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Picks the unpinned records to drop by applying three limits in turn to one newest-first list:
// age, count, then bytes. Each step sees only what the one before left, so a record already
// expired uses up no count or size. Nothing is deleted here; the caller acts on the ids.
QSet<QUuid> ClipboardRetentionPolicy::expiredIdentifiers(const QList<ClipboardRetentionCandidate> &candidates, const QDateTime &now) const
{
    // Whole milliseconds are what dates hold; the age in seconds may carry a fraction.
    const QDateTime cutOff = now.addMSecs(-std::llround(maximumAge * 1000.0));

    std::vector<const ClipboardRetentionCandidate *> unpinned;
    unpinned.reserve(candidates.size());
    for (const ClipboardRetentionCandidate &candidate : candidates) {
        if (!candidate.isPinned)
            unpinned.push_back(&candidate);
    }
    std::stable_sort(unpinned.begin(), unpinned.end(),
                     [](const auto *a, const auto *b) { return a->createdAt > b->createdAt; });

    QSet<QUuid> expired;
    std::vector<const ClipboardRetentionCandidate *> kept;
    kept.reserve(unpinned.size());
    for (const auto *candidate : unpinned) {
        if (candidate->createdAt < cutOff)
            expired.insert(candidate->id);
        else
            kept.push_back(candidate);
    }

    // A negative limit becomes 0; cast as it is, it would turn into a huge size and drop nothing.
    const auto countLimit = static_cast<size_t>(std::max<qint64>(maximumItemCount, 0));
    while (kept.size() > countLimit) {
        expired.insert(kept.back()->id);
        kept.pop_back();
    }

    qint64 total = 0;
    for (const auto *candidate : kept)
        total += candidate->byteCount;
    // Runs from the oldest: sizes 50, 40, 30 (newest first) under a limit of 100 total 120, so the
    // 30 goes and 90 stays.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (total > maximumUnpinnedBytes) {
            expired.insert((*it)->id);
            total -= (*it)->byteCount;
        }
    }
    return expired;
}
