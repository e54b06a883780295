// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkImage.h"

#include "accessibility/ApplicationIcon.h"
#include "files/UntrustedImage.h"
#include "workspace/SystemWorkspace.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

std::optional<QString> ArtworkImage::desktopIdOf(const QString &application)
{
    if (application.isEmpty() || application.contains(QLatin1String("..")))
        return std::nullopt;
    const bool isEntryName
        = application.endsWith(QLatin1Char('.') + QLatin1String(SystemWorkspace::applicationExtension), Qt::CaseInsensitive);
    const QString id = isEntryName ? application : DesktopId::forBundleIdentifier(application);
    return DesktopId::isValid(id) ? std::optional(id) : std::nullopt;
}

ArtworkImage::Choice ArtworkImage::choose(const std::optional<QByteArray> &artwork, const QString &application, int side)
{
    const QSize size(std::max(side, 1), std::max(side, 1));
    if (artwork && !artwork->isEmpty()) {
        const QImage picture = UntrustedImage::decode(*artwork, size, allocationLimitMegabytes, maxArtworkPixels);
        if (!picture.isNull())
            return {Kind::artwork, picture};
    }
    if (const std::optional<QString> id = desktopIdOf(application)) {
        if (std::optional<QImage> icon = ApplicationIcon::fromDesktopId(*id, size.width()); icon && !icon->isNull())
            return {Kind::icon, *icon};
    }
    return {};
}

QString ArtworkImage::kindName(Kind kind)
{
    switch (kind) {
    case Kind::artwork:
        return QStringLiteral("artwork");
    case Kind::icon:
        return QStringLiteral("icon");
    case Kind::placeholder:
        break;
    }
    return QStringLiteral("placeholder");
}

ArtworkImage::ArtworkImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArtworkImage::setArtwork(const QVariant &artwork)
{
    m_artworkValue = artwork;
    Q_EMIT artworkChanged();
    refresh();
}

void ArtworkImage::setApplication(const QString &application)
{
    if (m_application == application)
        return;
    m_application = application;
    Q_EMIT applicationChanged();
    refresh();
}

void ArtworkImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ArtworkImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        refresh();
}

void ArtworkImage::refresh()
{
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal edge = std::max(width(), height());
    // Before it is laid out the item decides at the size an icon is given at.
    const int side = edge > 0 ? int(std::ceil(edge * scale)) : ApplicationIcon::size;
    std::optional<QByteArray> artwork
        = m_artworkValue.isValid() && !m_artworkValue.isNull() ? std::optional(m_artworkValue.toByteArray()) : std::nullopt;
    std::optional<QString> desktopId = desktopIdOf(m_application);
    // A publication every second carries the same cover: decode only what changed or grew.
    if (m_chosen && artwork == m_artwork && desktopId == m_desktopId && side <= m_side)
        return;
    const Kind before = m_choice.kind;
    m_choice = choose(artwork, m_application, side);
    m_artwork = std::move(artwork);
    m_desktopId = std::move(desktopId);
    m_side = side;
    m_chosen = true;
    if (m_choice.kind != before)
        Q_EMIT kindChanged();
    update();
}

void ArtworkImage::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty() || m_choice.image.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_radius, m_radius);
        painter->setClipPath(clip);
    }
    const QSizeF picture(m_choice.image.size());
    // The cover fills the square (what overflows is cut), the icon fits inside it.
    const QSizeF shown = picture.scaled(bounds.size(), m_choice.kind == Kind::artwork ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((bounds.width() - shown.width()) / 2, (bounds.height() - shown.height()) / 2), shown);
    painter->drawImage(target, m_choice.image);
}

#include "moc_ArtworkImage.cpp"
