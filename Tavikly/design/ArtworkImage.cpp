// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkImage.h"

#include "accessibility/ApplicationIcon.h"
#include "files/DecodedImageCache.h"
#include "files/UntrustedImage.h"
#include "workspace/SystemWorkspace.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

// Picks a cover, an application icon or nothing for an item, and paints it. The static functions
// hold the rules of that choice and touch no item state. A new cover, application or size leads to
// refresh(), which compares them with what the last choice was made from. A cover then comes from
// the shared cache, either at once or later through coverDecoded(), and both ways end in apply(),
// which stores the choice and schedules a repaint.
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
    return chooseDecoded(artwork && !artwork->isEmpty() ? decodeCover(*artwork, side) : QImage(), application, side);
}

ArtworkImage::Choice ArtworkImage::chooseDecoded(const QImage &cover, const QString &application, int side)
{
    if (!cover.isNull())
        return {Kind::artwork, cover};
    if (const std::optional<QString> id = desktopIdOf(application)) {
        if (std::optional<QImage> icon = ApplicationIcon::fromDesktopId(*id, std::max(side, 1)); icon && !icon->isNull())
            return {Kind::icon, *icon};
    }
    return {};
}

QImage ArtworkImage::decodeCover(const QByteArray &artwork, int side)
{
    // A side of zero or less becomes 1, so the decoder is never asked for an empty size.
    const QSize size(std::max(side, 1), std::max(side, 1));
    return UntrustedImage::decode(artwork, size, allocationLimitMegabytes, maxArtworkPixels);
}

DecodedImageCache &ArtworkImage::covers()
{
    // Parented to the application, so its pool is done before the application goes.
    static QPointer<DecodedImageCache> cache;
    // The QPointer turns null when the application deletes the cache, so a later application in
    // the same process gets a new one instead of a dangling pointer.
    if (!cache) {
        // Passing the width alone loses nothing, since refresh() asks for square sizes only.
        cache = new DecodedImageCache(
            coverCacheBytes, [](const QByteArray &bytes, const QSize &size) { return decodeCover(bytes, size.width()); },
            QCoreApplication::instance());
    }
    return *cache;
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
    connect(&covers(), &DecodedImageCache::decoded, this, &ArtworkImage::coverDecoded);
}

void ArtworkImage::setArtwork(const QVariant &artwork)
{
    // Set and signalled without comparing, even for the same bytes; refresh() is what keeps a
    // repeated cover from being decoded again.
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
    // A move alone changes nothing about the picture, so only a new size chooses again.
    if (newGeometry.size() != oldGeometry.size())
        refresh();
}

void ArtworkImage::refresh()
{
    // The side is counted in device pixels and rounded up, so the picture is not short of pixels:
    // an edge of 33 at a ratio of 1.25 gives 41.25, hence 42.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal edge = std::max(width(), height());
    // Before it is laid out the item decides at the size an icon is given at.
    const int side = edge > 0 ? int(std::ceil(edge * scale)) : ApplicationIcon::size;
    std::optional<QByteArray> artwork
        = m_artworkValue.isValid() && !m_artworkValue.isNull() ? std::optional(m_artworkValue.toByteArray()) : std::nullopt;
    // Compared as an id, not as the name given, so two names that lead to the same entry count as
    // no change.
    std::optional<QString> desktopId = desktopIdOf(m_application);
    // Not laid out yet: a cover is decoded once, at the size it will be shown at.
    if (edge <= 0 && artwork && !artwork->isEmpty())
        return;
    // A publication every second carries the same cover: decode only what changed or grew.
    if (m_chosen && artwork == m_artwork && desktopId == m_desktopId && side <= m_side)
        return;
    m_artwork = std::move(artwork);
    m_desktopId = std::move(desktopId);
    // The side of the latest choice is the one later sizes are measured against: after 128,
    // shrinking to 100 keeps the picture, while growing to 200 chooses again.
    m_side = side;
    m_chosen = true;
    // Drops any earlier wait, so a late decode of the previous cover cannot replace the choice
    // made now.
    m_awaitedSource.clear();
    if (!m_artwork || m_artwork->isEmpty()) {
        apply(chooseDecoded({}, m_application, side));
        return;
    }
    const QSize size(side, side);
    QString source = DecodedImageCache::sourceOf(*m_artwork);
    // An answer here ends the work even if its image is null, as chooseDecoded() then falls back
    // to the icon.
    if (std::optional<QImage> cover = covers().image({source, size}, *m_artwork)) {
        apply(chooseDecoded(*cover, m_application, side));
        return;
    }
    // Decoded on a worker: until it arrives the item keeps what it showed.
    m_awaitedSource = std::move(source);
    // Source and size together name the awaited decode; coverDecoded() needs both to match.
    m_awaitedSize = size;
}

void ArtworkImage::coverDecoded(const QString &source, const QSize &size, const QImage &image)
{
    // Every item is connected to the one cache, so this also runs for covers that other items
    // asked for, and for sizes this item no longer wants.
    if (m_awaitedSource.isEmpty() || source != m_awaitedSource || size != m_awaitedSize)
        return;
    m_awaitedSource.clear();
    apply(chooseDecoded(image, m_application, m_side));
}

void ArtworkImage::apply(Choice choice)
{
    // Kept so that kindChanged is emitted only for a different kind; a new cover in place of an
    // old one just repaints.
    const Kind before = m_choice.kind;
    m_choice = std::move(choice);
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
    // Centres the picture. In a 50 by 50 item, a 200 by 100 cover is shown at 100 by 50 from x =
    // -25, losing both sides, while an icon of that shape is shown at 50 by 25 from y = 12.5.
    const QRectF target(QPointF((bounds.width() - shown.width()) / 2, (bounds.height() - shown.height()) / 2), shown);
    painter->drawImage(target, m_choice.image);
}

#include "moc_ArtworkImage.cpp"
