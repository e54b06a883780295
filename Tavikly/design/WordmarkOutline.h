// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QPainterPath>

#include <array>
#include <optional>
#include <span>

/*!
 * \brief The wordmark's two parts, "Tavik" and "ly", as outlines with the metrics that place them.
 *
 * The build measures them from their fonts once (tavik-bake-wordmark) and bundles the result, so
 * that drawing the wordmark loads neither its two faces nor their shaping tables: a font engine
 * made for two words would stay in Qt's font cache for as long as a window shows them.
 */
namespace WordmarkOutline
{
//! One part, its outline drawn from x = 0 on a baseline at y = 0.
struct Part {
    QPainterPath path;
    qreal advance = 0;
    qreal ascent = 0;
    qreal descent = 0;
    bool operator==(const Part &) const = default;
};
using Parts = std::array<Part, 2>;

//! The texts of the two parts.
[[nodiscard]] QString text(int part);
//! The font of part 0 ("Tavik", semibold) or 1 ("ly", medium italic) at \a pixelSize, with its tracking.
[[nodiscard]] QFont font(int part, int pixelSize);
//! The parts measured from their fonts.
[[nodiscard]] Parts measure(int pixelSize);

//! The parts at each of \a pixelSizes, as the bundle holds them.
[[nodiscard]] QByteArray write(std::span<const int> pixelSizes);
//! The parts at \a pixelSize from \a data, or nothing when it does not hold them or is not such a bundle.
[[nodiscard]] std::optional<Parts> read(const QByteArray &data, int pixelSize);

//! The bundled parts at \a pixelSize; measured from the fonts, with a warning, when they are not bundled.
[[nodiscard]] const Parts &parts(int pixelSize);
} // namespace WordmarkOutline
