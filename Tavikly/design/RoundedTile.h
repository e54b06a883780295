// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

/*!
 * \brief \a picture filling a \a size tile, cut to a rounded rectangle whose corner radius is
 * \a cornerFraction (at most one half) of the shorter edge; null for no picture or no size.
 *
 * The picture keeps its aspect ratio, is centred, and what overflows is cut, as the image
 * providers cut thumbnails: Qt 6.4's scene graph has no mask a view could clip a picture with.
 */
[[nodiscard]] QImage roundedTile(const QImage &picture, const QSize &size, qreal cornerFraction);
