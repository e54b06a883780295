// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundedTile.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QImage roundedTile(const QImage &picture, const QSize &size, qreal cornerFraction)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    const qreal radius = std::clamp(cornerFraction, 0.0, 0.5) * std::min(size.width(), size.height());
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(clip);
    // Fill: scale until both edges are covered, centre, and let the clip cut the rest.
    const QSizeF covering = QSizeF(picture.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((bounds.width() - covering.width()) / 2, (bounds.height() - covering.height()) / 2), covering);
    painter.drawImage(target, picture);
    painter.end();
    return result;
}
