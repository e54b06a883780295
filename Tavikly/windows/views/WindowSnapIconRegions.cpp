// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSnapIconRegions.h"

#include <QQmlEngine>

#include <algorithm>
#include <array>

namespace
{
// Works out which rectangle an action's small picture fills. The action's numeric value picks one
// column across five parallel arrays, region() returns it as fractions, and filledRect() scales
// those into the inset interior of the outline. The arrays depend on the order of the WindowAction
// cases, so a reordered or added case needs the same change in all five.
constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// Indexed by the action's position among the 19 cases.
constexpr std::array<bool, 19> hasRegion{true, true, true, true, true, true, true, true, true, true, true,
                                         true, true, true, true, true, false, false, false};
// Read down a column: index 13 gives x 2/3, y 0, width 1/3 and height 1, the right third at full
// height.
constexpr std::array<double, 19> xs{0, 0.18, 0.22, 0, 0.5, 0, 0, 0, 0.5, 0, 0.5, 0, third, twoThirds, 0, third, 0, 0, 0};
constexpr std::array<double, 19> ys{0, 0.18, 0.22, 0, 0, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<double, 19> widths{1, 0.64, 0.56, 0.5, 0.5, 1, 1, 0.5, 0.5, 0.5, 0.5, third, third, third, twoThirds, twoThirds, 0, 0, 0};
constexpr std::array<double, 19> heights{1, 0.64, 0.56, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 1, 0, 0, 0};
} // namespace

std::optional<QRectF> WindowSnapIconRegions::region(WindowAction action)
{
    const auto index = std::size_t(action);
    // The bounds test must precede at(), which throws on an index past the end.
    if (index >= hasRegion.size() || !hasRegion.at(index))
        return std::nullopt;
    return QRectF(xs.at(index), ys.at(index), widths.at(index), heights.at(index));
}

QRectF WindowSnapIconRegions::filledRect(const QRectF &region)
{
    const qreal interiorWidth = outlineWidth - 2 * inset;
    const qreal interiorHeight = outlineHeight - 2 * inset;
    // For the region 2/3, 0, 1/3, 1 this gives x 2 + 18 * 2/3 = 14, y 2, width 6 and height 12.
    return {inset + interiorWidth * region.x(), inset + interiorHeight * region.y(),
            std::max(interiorWidth * region.width(), 2.0), std::max(interiorHeight * region.height(), 2.0)};
}

QVariant WindowSnapIconRegions::filledRect(const QString &action)
{
    const auto known = fromRawValue<WindowAction>(action);
    if (!known)
        return {};
    const auto area = region(*known);
    // An invalid QVariant reaches QML as undefined, the same result as for an unknown name.
    return area ? QVariant(filledRect(*area)) : QVariant();
}

WindowSnapIconRegions *WindowSnapIconRegions::create(QQmlEngine *, QJSEngine *)
{
    auto *regions = new WindowSnapIconRegions;
    // The QML engine deletes the object; no pointer to it is kept here.
    QQmlEngine::setObjectOwnership(regions, QQmlEngine::JavaScriptOwnership);
    return regions;
}
