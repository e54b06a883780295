// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPreviewMatching.h"

#include <algorithm>

namespace WindowPreviewMatching
{
namespace
{
// An absent or empty identifier relates to nothing, not even to another empty one. The added dot
// keeps the match to whole segments: "com.example.app" relates to "com.example.app.helper" but not
// to "com.example.apple".
bool related(const std::optional<QString> &catalogued, const std::optional<QString> &offered)
{
    if (!catalogued || !offered || catalogued->isEmpty() || offered->isEmpty())
        return false;
    return *offered == *catalogued || offered->startsWith(*catalogued + u'.') || catalogued->startsWith(*offered + u'.');
}
} // namespace

// Two 100 × 100 frames set 50 apart sideways share 5000 of a 15000 union, which gives 1/3.
double overlapRatio(const Rect &a, const Rect &b)
{
    const Rect common = a.intersection(b);
    if (common.isNull() || common.isInfinite())
        return 0;
    const double intersection = common.width() * common.height();
    const double total = a.width() * a.height() + b.width() * b.height() - intersection;
    return total > 1 ? intersection / total : 0;
}

std::optional<qint64> bestMatch(qint64 windowID, const std::optional<QString> &bundleIdentifier, qint32 processIdentifier,
                                const QString &title, const Rect &frame, const QList<Candidate> &candidates)
{
    // A listed number settles the match without a look at title, frame or process; numbers of 0 or
    // less go straight to scoring.
    if (windowID > 0) {
        for (const Candidate &candidate : candidates) {
            if (candidate.windowID == windowID)
                return windowID;
        }
    }
    const QString trimmed = title.trimmed();
    QList<std::pair<double, qint64>> scored;
    for (const Candidate &candidate : candidates) {
        if (!related(bundleIdentifier, candidate.bundleIdentifier) && candidate.processIdentifier != processIdentifier)
            continue;
        // With no title bonus a candidate needs an overlap of at least 0.1125 to reach 0.45.
        // Either bonus passes alone, even for frames that do not meet.
        double score = 4 * overlapRatio(frame, candidate.frame);
        if (!trimmed.isEmpty()) {
            // Only the catalogued title is trimmed, so a candidate named "Notes " against "Notes"
            // gets 0.6, not 1.5.
            if (candidate.title == trimmed)
                score += 1.5;
            // Nothing contains the empty text here: an untitled candidate earns no bonus.
            else if (!candidate.title.isEmpty()
                     && (candidate.title.contains(trimmed, Qt::CaseInsensitive) || trimmed.contains(candidate.title, Qt::CaseInsensitive)))
                score += 0.6;
        }
        scored.append({score, candidate.windowID});
    }
    if (scored.isEmpty())
        return std::nullopt;
    // The stable sort is what keeps equal scores in list order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return scored.front().first >= acceptedScore ? std::optional(scored.front().second) : std::nullopt;
}
} // namespace WindowPreviewMatching
