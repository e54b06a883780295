// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryIconImage.h"

#include "accessibility/ApplicationIcon.h"

#include <QPainter>

// Looks the icon up when the id changes and keeps the image, which each paint stretches over the
// item. The image is replaced before the signal goes out, because hasIcon is announced by the same
// signal and read from the image.
DesktopEntryIconImage::DesktopEntryIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DesktopEntryIconImage::setDesktopId(const QString &desktopId)
{
    if (m_desktopId == desktopId)
        return;
    m_desktopId = desktopId;
    m_image = desktopId.isEmpty() ? QImage() : ApplicationIcon::fromDesktopId(desktopId).value_or(QImage());
    Q_EMIT desktopIdChanged();
    update();
}

void DesktopEntryIconImage::paint(QPainter *painter)
{
    const QRectF target(0, 0, width(), height());
    if (target.isEmpty() || m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image, QRectF(m_image.rect()));
}

#include "moc_DesktopEntryIconImage.cpp"
