// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

/*!
 * \brief Pictures in bytes the application did not make: decoded within an allocation bound.
 *
 * A file or a copy can claim any size in its header; the bound refuses one whose decoding would
 * take more before a pixel is decoded.
 */
namespace UntrustedImage
{
//! The most pixels a picture's header may claim: past it, decoding (even scaled down) costs seconds.
inline constexpr qint64 defaultMaxPixels = qint64(8192) * 8192;

/*!
 * Decodes \a data if its header claims at most \a maxPixels and its decoded picture takes at most
 * \a allocationLimitMegabytes; null when it cannot. With a \a covering size, a larger picture is
 * scaled down (never up, aspect kept) until it just covers that size.
 */
[[nodiscard]] QImage decode(const QByteArray &data, const QSize &covering, int allocationLimitMegabytes,
                            qint64 maxPixels = defaultMaxPixels);
} // namespace UntrustedImage
