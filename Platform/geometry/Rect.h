// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Point.h"
#include "geometry/Size.h"

class QDebug;

/*!
 * \brief A rectangle with the other desktop's rectangle rules, which window geometry is written in.
 *
 * Unlike QRectF:
 * - The stored origin and size are kept as given; a negative width or height flips the extent,
 *   and every edge, centre, width and height is read from the standardised rectangle, so
 *   width() and height() are never negative.
 * - There is a null rectangle (origin at +infinity, zero size) that stands for "no rectangle":
 *   insetting past the centre or intersecting two rectangles that do not meet gives it. Its
 *   edges are +infinity and its size is zero.
 * - There is an infinite rectangle that covers the whole plane.
 * - Rectangles that only touch along an edge intersect, in a rectangle of zero width or height.
 * - contains() counts the minimum edges as inside and the maximum edges as outside.
 * - Two rectangles are equal when their standardised forms are equal; all null rectangles are equal.
 *
 * Values are never rounded.
 */
class Rect
{
public:
    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height)
        : m_origin{x, y}
        , m_size{width, height}
    {
    }
    constexpr Rect(Point origin, Size size)
        : m_origin(origin)
        , m_size(size)
    {
    }

    [[nodiscard]] static Rect null();
    [[nodiscard]] static Rect infinite();

    //! The origin and size as stored (not standardised).
    [[nodiscard]] constexpr Point origin() const { return m_origin; }
    [[nodiscard]] constexpr Size size() const { return m_size; }

    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    [[nodiscard]] double minX() const;
    [[nodiscard]] double midX() const;
    [[nodiscard]] double maxX() const;
    [[nodiscard]] double minY() const;
    [[nodiscard]] double midY() const;
    [[nodiscard]] double maxY() const;

    [[nodiscard]] bool isNull() const;
    [[nodiscard]] bool isInfinite() const;
    //! Null, or without area (zero width or zero height).
    [[nodiscard]] bool isEmpty() const;

    //! The same rectangle with a non-negative width and height.
    [[nodiscard]] Rect standardized() const;
    //! Moved in by \a dx on the left and right and \a dy at the bottom and top (out when negative);
    //! null when that leaves a negative width or height.
    [[nodiscard]] Rect insetBy(double dx, double dy) const;
    //! The common part of both rectangles; null when they do not meet.
    [[nodiscard]] Rect intersection(const Rect &other) const;
    //! Whether the intersection is not null (touching edges count).
    [[nodiscard]] bool intersects(const Rect &other) const;
    //! Minimum edges inside, maximum edges outside.
    [[nodiscard]] bool contains(Point point) const;
    //! The smallest rectangle with whole-number edges that contains this one.
    [[nodiscard]] Rect integral() const;

    bool operator==(const Rect &other) const;

private:
    Point m_origin;
    Size m_size;
};

QDebug operator<<(QDebug debug, const Rect &rect);
