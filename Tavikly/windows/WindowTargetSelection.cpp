// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTargetSelection.h"

#include <cmath>

namespace WindowTargetSelection
{
double frameDistance(const Rect &a, const Rect &b)
{
    return std::abs(a.minX() - b.minX()) + std::abs(a.minY() - b.minY()) + std::abs(a.width() - b.width())
        + std::abs(a.height() - b.height());
}

std::optional<AXCandidate> titleMatch(const CGSurface &surface, const QList<AXCandidate> &candidates)
{
    // QString::trimmed() strips Unicode white space, line breaks included.
    const QString title = surface.title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    for (const AXCandidate &candidate : candidates) {
        if (candidate.isControllable && frameDistance(candidate.frame, surface.frame) <= titleMatchTolerance
            && candidate.title.trimmed() == title)
            return candidate;
    }
    return std::nullopt;
}

std::optional<AXCandidate> closestMatch(const QList<AXCandidate> &candidates, const Rect &frame)
{
    std::optional<AXCandidate> best;
    double bestDistance = 0;
    for (const AXCandidate &candidate : candidates) {
        if (!candidate.isControllable)
            continue;
        const double distance = frameDistance(candidate.frame, frame);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace WindowTargetSelection
