// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QQuickImageProvider>
#include <QSize>

class ClipboardService;

/*!
 * \brief The pictures of clipboard image entries for QML: "image://clipboard/<uuid>".
 *
 * Decodes the item's image bytes from the store's current items, on the main thread (images
 * using it load synchronously). A picture that does not decode, or whose decoding would pass the
 * allocation limit, gives no image, so the view falls back to the kind's symbol. With a requested
 * size, the picture is scaled down (never up) until it just covers that size, aspect kept.
 *
 * "image://clipboard/<uuid>/tile/<r>" is the thumbnail tile: the requested size filled by the
 * picture (what overflows is cut off, aspect kept) with corners rounded at r times the shorter
 * edge, transparent outside; Qt 6.4 has no clipping of an image to a rounded shape that the
 * software renderer draws.
 */
class ClipboardImageProvider final : public QQuickImageProvider
{
public:
    static inline const QString providerName = QStringLiteral("clipboard");
    //! The most a decoded picture may take, in megabytes.
    static constexpr int allocationLimitMegabytes = 256;

    explicit ClipboardImageProvider(ClipboardService &clipboard);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    //! Decodes \a data under the allocation limit, scaled as described; null when it cannot.
    [[nodiscard]] static QImage decode(const QByteArray &data, const QSize &requestedSize);
    //! \a picture cut to fill \a size, corners rounded at \a cornerFraction of the shorter edge.
    [[nodiscard]] static QImage tile(const QImage &picture, const QSize &size, qreal cornerFraction);

private:
    QPointer<ClipboardService> m_clipboard;
};
