// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationIcon.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

QIcon ApplicationIcon::bundledIcon()
{
    QIcon icon;
    for (const int side : pictureSides) {
        // Read as the PNG it is: a guessed format loads every image plugin Qt has to ask them.
        QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/com.zelmor.Tavik.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QIcon ApplicationIcon::drawing()
{
    return QIcon(QStringLiteral(":/qt/qml/Tavikly/Design/resources/com.zelmor.Tavik.svg"));
}

QIcon ApplicationIcon::applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    return icon.isNull() ? bundledIcon() : icon;
}

ApplicationIconImage::ApplicationIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ApplicationIconImage::paint(QPainter *painter)
{
    const QRectF target(0, 0, width(), height());
    if (target.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Beyond the largest picture, from the drawing, so that a large icon stays sharp.
    const QSize size = target.size().toSize();
    const bool larger = std::max(size.width(), size.height()) * ratio > ApplicationIcon::pictureSides.back();
    const QPixmap pixmap = (larger ? ApplicationIcon::drawing() : ApplicationIcon::applicationIcon()).pixmap(size, ratio);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

#include "moc_ApplicationIcon.cpp"
