// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/Rect.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();
} // namespace

Rect Rect::null()
{
    return Rect(infinity, infinity, 0, 0);
}

Rect Rect::infinite()
{
    // Finite edges, so arithmetic on it (intersections, insets) stays finite.
    return Rect(-largest / 2, -largest / 2, largest, largest);
}

double Rect::width() const
{
    return std::abs(m_size.width);
}

double Rect::height() const
{
    return std::abs(m_size.height);
}

double Rect::minX() const
{
    return std::min(m_origin.x, m_origin.x + m_size.width);
}

double Rect::midX() const
{
    return m_origin.x + m_size.width * 0.5;
}

double Rect::maxX() const
{
    return std::max(m_origin.x, m_origin.x + m_size.width);
}

double Rect::minY() const
{
    return std::min(m_origin.y, m_origin.y + m_size.height);
}

double Rect::midY() const
{
    return m_origin.y + m_size.height * 0.5;
}

double Rect::maxY() const
{
    return std::max(m_origin.y, m_origin.y + m_size.height);
}

bool Rect::isNull() const
{
    return m_origin.x == infinity || m_origin.y == infinity;
}

bool Rect::isInfinite() const
{
    return *this == infinite();
}

bool Rect::isEmpty() const
{
    return isNull() || m_size.width == 0 || m_size.height == 0;
}

Rect Rect::standardized() const
{
    if (isNull())
        return null();
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    const Rect r = standardized();
    const double w = r.m_size.width - 2 * dx;
    const double h = r.m_size.height - 2 * dy;
    if (!(w >= 0) || !(h >= 0))
        return null();
    return Rect(r.m_origin.x + dx, r.m_origin.y + dy, w, h);
}

Rect Rect::intersection(const Rect &other) const
{
    if (isNull() || other.isNull())
        return null();
    const double x0 = std::max(minX(), other.minX());
    const double x1 = std::min(maxX(), other.maxX());
    const double y0 = std::max(minY(), other.minY());
    const double y1 = std::min(maxY(), other.maxY());
    if (!(x0 <= x1) || !(y0 <= y1))
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect &other) const
{
    return !intersection(other).isNull();
}

bool Rect::contains(Point point) const
{
    if (isNull())
        return false;
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

Rect Rect::integral() const
{
    if (isNull())
        return null();
    const double x = std::floor(minX());
    const double y = std::floor(minY());
    return Rect(x, y, std::ceil(maxX()) - x, std::ceil(maxY()) - y);
}

bool Rect::operator==(const Rect &other) const
{
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    return minX() == other.minX() && minY() == other.minY() && width() == other.width() && height() == other.height();
}

QDebug operator<<(QDebug debug, const Point &point)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Point(" << point.x << ", " << point.y << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const Size &size)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Size(" << size.width << ", " << size.height << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const Rect &rect)
{
    QDebugStateSaver saver(debug);
    if (rect.isNull())
        return debug.nospace() << "Rect(null)";
    debug.nospace() << "Rect(" << rect.origin().x << ", " << rect.origin().y << ", " << rect.size().width << ", "
                    << rect.size().height << ')';
    return debug;
}
