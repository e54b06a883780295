// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchGeometry.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

// Turns clicks in the notch window into points of the notch shape and works out the widths of the
// home row. The window overload only reads the content item's size and hands over to the overload
// that does the sums, which centres the rectangle across the content and refuses points outside
// it. NotchHomeRow first builds a NotchHomeLayout for the base widths, then gives the leftover
// width to one card. A new width needs a new object, as the sums are done in the constructors.
std::optional<QPointF> notchLocalPoint(std::optional<QSizeF> contentSize, QPointF windowPoint, QSizeF rectangle)
{
    if (!contentSize)
        return std::nullopt;
    const qreal width = contentSize->width();
    const qreal height = contentSize->height();
    // Negated comparisons refuse a NaN size too, which a plain test for <= 0 would let through.
    if (!(height > 0) || !(rectangle.width() > 0) || !(rectangle.height() > 0))
        return std::nullopt;
    // Window points grow downwards from the top edge the rectangle hangs from, so the point's y
    // is already its distance below the rectangle's top.
    const qreal x = windowPoint.x() - (width - rectangle.width()) / 2;
    const qreal y = windowPoint.y();
    // In content 400 wide, a rectangle 200 wide starts at 100: window x 150 becomes 50, while 90
    // becomes -10 and is refused.
    if (!(x >= 0 && x <= rectangle.width()) || !(y >= 0 && y <= rectangle.height()))
        return std::nullopt;
    return QPointF(x, y);
}

std::optional<QPointF> notchLocalPoint(const QQuickWindow *window, QPointF windowPoint, QSizeF rectangle)
{
    if (!window || !window->contentItem())
        return std::nullopt;
    return notchLocalPoint(window->contentItem()->size(), windowPoint, rectangle);
}

NotchHomeLayout::NotchHomeLayout(int utilityCount, bool includesClipboard, qreal width)
    : contentWidth(width > 0 ? width : 0)
    , clipboardWidth(includesClipboard ? clipboardCardWidth : 0)
    , trailingCount(std::max(utilityCount, 0))
    , includesClipboard(includesClipboard)
{
    const int gaps = includesClipboard ? trailingCount + 1 : trailingCount;
    const qreal left = contentWidth - clipboardWidth - utilityWidth * trailingCount - gap * gaps;
    // In a width of 500 with the clipboard card and two tiles, 500 - 165 - 84 - 21 leaves 230. In
    // 300 only 30 is left, so the card keeps its 190 and the row is wider than its space.
    mediaWidth = std::min(std::max(left, mediaMinimumWidth), mediaMaximumWidth);
}

qreal NotchHomeLayout::width(const QString &moduleID) const
{
    if (moduleID == QLatin1String("media"))
        return mediaWidth;
    if (moduleID == QLatin1String("calendar") || moduleID == QLatin1String("cameraMirror"))
        return utilityWidth;
    return 0;
}

NotchHomeRow::NotchHomeRow(const QString &main, const QStringList &others, bool includesClipboard, qreal width)
{
    const NotchHomeLayout layout(int(others.size()), includesClipboard, width);
    const int n = layout.trailingCount;
    const int gaps = includesClipboard ? n + 1 : n;
    // Deducts the media card's width whatever the main tile is, as the row's widths are set.
    slack = std::max<qreal>(0, width - (layout.gap * gaps + layout.utilityWidth * n + layout.mediaWidth + layout.clipboardWidth));
    if (!main.isEmpty())
        mainWidth = (includesClipboard ? 0 : slack) + layout.width(main);
    // At a width of 600 with two other tiles the media card stops at 245, which leaves 85: the
    // clipboard card grows from 165 to 250.
    if (includesClipboard)
        clipboardWidth = layout.clipboardWidth + slack;
    for (const QString &other : others)
        otherWidths.append(layout.width(other));
}

#include "moc_NotchGeometry.cpp"
