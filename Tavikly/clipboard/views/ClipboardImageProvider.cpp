// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardImageProvider.h"

#include "ClipboardService.h"
#include "RoundedTile.h"

#include "files/UntrustedImage.h"

#include <QStringList>
#include <QUuid>

// Serves QML image requests by finding a clipboard item by UUID, decoding its bytes and, for a
// tile id, rounding the result. An id of another shape, an unknown item or one without image data
// ends as a null image, reported as 0 by 0.
ClipboardImageProvider::ClipboardImageProvider(ClipboardService &clipboard)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_clipboard(&clipboard)
{
}

QImage ClipboardImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image;
    const QStringList parts = id.split(QLatin1Char('/'));
    // Splitting keeps empty parts, so even an empty id has a first one; text that is no UUID gives
    // a null uuid.
    const QUuid uuid(parts.constFirst());
    const bool isTile = parts.size() == 3 && parts.at(1) == QLatin1String("tile");
    if (m_clipboard && !uuid.isNull() && (parts.size() == 1 || isTile)) {
        if (const std::optional<ClipboardItem> item = m_clipboard->item(uuid); item && item->imageData)
            image = decode(*item->imageData, requestedSize);
    }
    if (isTile && !image.isNull()) {
        bool ok = false;
        const qreal corner = parts.at(2).toDouble(&ok);
        // Without a usable requested size the tile takes the decoded picture's own; a corner that
        // is no number means square corners.
        const QSize edge = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : image.size();
        image = tile(image, edge, ok ? corner : 0);
    }
    if (size)
        *size = image.size();
    return image;
}

QImage ClipboardImageProvider::decode(const QByteArray &data, const QSize &requestedSize)
{
    return UntrustedImage::decode(data, requestedSize, allocationLimitMegabytes);
}

QImage ClipboardImageProvider::tile(const QImage &picture, const QSize &size, qreal cornerFraction)
{
    return roundedTile(picture, size, cornerFraction);
}
