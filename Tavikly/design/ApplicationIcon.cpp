// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>

QIcon ApplicationIcon::bundledIcon()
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
    const QPixmap pixmap = ApplicationIcon::applicationIcon().pixmap(target.size().toSize(), ratio);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

#include "moc_ApplicationIcon.cpp"
