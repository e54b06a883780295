// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskShape.h"

#include <QDebug>

#include <algorithm>

namespace {

using Segment = VeskShape::Segment;
using Kind = Segment::Kind;

// Describes the chrome's outline as a list of segments and replays it into a painter path. The
// form selects one of two builders, and both the path and the hit test come from the same list, so
// they follow the same curves. Here y grows downwards, so the top edge has the smaller value.
Segment move(double x, double y)
{
    return {Kind::move, {x, y}, {}};
}

Segment line(double x, double y)
{
    return {Kind::line, {x, y}, {}};
}

Segment quad(double x, double y, double controlX, double controlY)
{
    return {Kind::quad, {x, y}, {controlX, controlY}};
}

// The body is inset by t on both sides, and the flares reach out to the full width at the top. For
// a rectangle 200 by 40 at the origin with t = 6 and b = 14, the left flare ends at (6, 6), the
// side runs down to (6, 26), and the bottom edge spans 20 to 180. Both radii are used as given,
// unlike in the floating form.
QList<Segment> notchOutline(const QRectF &r, double t, double b)
{
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    return {
        move(minX, minY),
        quad(minX + t, minY + t, minX + t, minY), // top-left flare
        line(minX + t, maxY - b),
        quad(minX + t + b, maxY, minX + t, maxY), // bottom-left corner
        line(maxX - t - b, maxY),
        quad(maxX - t, maxY - b, maxX - t, maxY), // bottom-right corner
        line(maxX - t, minY + t),
        quad(maxX, minY, maxX - t, minY), // top-right flare
        line(minX, minY),
    };
}

QList<Segment> floatingOutline(const QRectF &r, double top, double bottom)
{
    // Half the shorter side is the largest radius at which two corners on one side still fit. At
    // 100 by 30 the limit is 15, so a radius of 20 becomes 15 and the straight part of each side
    // shrinks to nothing. A negative radius becomes 0.
    const double half = std::min(r.width(), r.height()) / 2;
    // Written so that a radius that is not a number becomes 0 as well.
    const auto clamp = [half](double radius) { return std::min(half, radius) > 0 ? std::min(half, radius) : 0.0; };
    const double t = clamp(top);
    const double b = clamp(bottom);
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    return {
        move(minX + t, minY),
        line(maxX - t, minY),
        quad(maxX, minY + t, maxX, minY),
        line(maxX, maxY - b),
        quad(maxX - b, maxY, maxX, maxY),
        line(minX + b, maxY),
        quad(minX, maxY - b, minX, maxY),
        line(minX, minY + t),
        quad(minX + t, minY, minX, minY),
        {Kind::close, {}, {}},
    };
}

} // namespace

QList<VeskShape::Segment> VeskShape::outline(const QRectF &rect) const
{
    return form == VeskChromeForm::notch ? notchOutline(rect, topCornerRadius, bottomCornerRadius)
                                         : floatingOutline(rect, topCornerRadius, bottomCornerRadius);
}

QPainterPath VeskShape::path(const QRectF &rect) const
{
    QPainterPath path;
    // Under the default odd-even rule, parts that the outline covers twice would be left unfilled.
    path.setFillRule(Qt::WindingFill);
    const QList<Segment> segments = outline(rect);
    for (const Segment &segment : segments) {
        switch (segment.kind) {
        case Kind::move:
            path.moveTo(segment.to);
            break;
        case Kind::line:
            path.lineTo(segment.to);
            break;
        case Kind::quad:
            path.quadTo(segment.control, segment.to);
            break;
        // Comes from the floating outline; the notch outline returns to its start with a line
        // instead.
        case Kind::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

bool VeskShape::contains(const QRectF &rect, QPointF point) const
{
    return path(rect).contains(point);
}

QDebug operator<<(QDebug debug, const VeskShape::Segment &segment)
{
    // Restores the caller's stream settings on return, so nospace() affects this output alone.
    QDebugStateSaver saver(debug);
    debug.nospace();
    switch (segment.kind) {
    case Kind::move:
        return debug << "move(" << segment.to.x() << ',' << segment.to.y() << ')';
    case Kind::line:
        return debug << "line(" << segment.to.x() << ',' << segment.to.y() << ')';
    case Kind::quad:
        return debug << "quad(" << segment.to.x() << ',' << segment.to.y() << " via " << segment.control.x() << ','
                     << segment.control.y() << ')';
    case Kind::close:
        break;
    }
    return debug << "close";
}
