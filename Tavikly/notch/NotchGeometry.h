// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <optional>

class QQuickWindow;

/*!
 * \brief A click in the notch window as a point of the notch shape: the \a rectangle centred
 * at the top of content of \a contentSize, origin at its top-left corner, y growing downwards.
 *
 * \a windowPoint is in the window's (and so its content's) coordinates. No content (no window),
 * a content or rectangle without height or width, or a point outside the rectangle gives none;
 * points on its edges are inside.
 */
[[nodiscard]] std::optional<QPointF> notchLocalPoint(std::optional<QSizeF> contentSize, QPointF windowPoint,
                                                     QSizeF rectangle);
//! The same for \a window's content item; none without a window.
[[nodiscard]] std::optional<QPointF> notchLocalPoint(const QQuickWindow *window, QPointF windowPoint, QSizeF rectangle);

/*!
 * \brief The widths of the notch's home row: the media card, the clipboard card and the
 * utility tiles, recomputed from the width the home page measures at every layout.
 */
struct NotchHomeLayout {
    Q_GADGET
    Q_PROPERTY(qreal contentWidth MEMBER contentWidth CONSTANT)
    Q_PROPERTY(qreal gap MEMBER gap CONSTANT)
    Q_PROPERTY(qreal clipboardWidth MEMBER clipboardWidth CONSTANT)
    Q_PROPERTY(qreal utilityWidth MEMBER utilityWidth CONSTANT)
    Q_PROPERTY(qreal mediaWidth MEMBER mediaWidth CONSTANT)
    Q_PROPERTY(int trailingCount MEMBER trailingCount CONSTANT)
    Q_PROPERTY(bool includesClipboard MEMBER includesClipboard CONSTANT)

public:
    static constexpr qreal itemGap = 7;
    static constexpr qreal clipboardCardWidth = 165;
    static constexpr qreal utilityTileWidth = 42;
    static constexpr qreal mediaMinimumWidth = 190;
    static constexpr qreal mediaMaximumWidth = 245;

    //! \a utilityCount tiles (none when negative), the clipboard card when \a includesClipboard, in \a width.
    NotchHomeLayout(int utilityCount, bool includesClipboard, qreal width);

    qreal contentWidth = 0;
    qreal gap = itemGap;
    qreal clipboardWidth = 0;
    qreal utilityWidth = utilityTileWidth;
    //! What the row leaves for the media card, between its least and greatest width.
    qreal mediaWidth = mediaMinimumWidth;
    int trailingCount = 0;
    bool includesClipboard = false;

    //! The base width of \a moduleID's tile: the media card's, a launcher tile's, or 0.
    [[nodiscard]] qreal width(const QString &moduleID) const;
};

/*!
 * \brief The home row's tiles as laid out: each at its base width, and what is left over given
 * to the clipboard card when it shows, else to the main tile.
 */
struct NotchHomeRow {
    Q_GADGET
    Q_PROPERTY(qreal mainWidth MEMBER mainWidth CONSTANT)
    Q_PROPERTY(qreal clipboardWidth MEMBER clipboardWidth CONSTANT)
    Q_PROPERTY(QList<qreal> otherWidths MEMBER otherWidths CONSTANT)
    Q_PROPERTY(qreal slack MEMBER slack CONSTANT)

public:
    //! The row for a main module \a main (empty: none), \a others, with or without the clipboard card, in \a width.
    NotchHomeRow(const QString &main, const QStringList &others, bool includesClipboard, qreal width);
    NotchHomeRow() = default;

    //! 0 without a main tile.
    qreal mainWidth = 0;
    //! 0 without the clipboard card.
    qreal clipboardWidth = 0;
    QList<qreal> otherWidths;
    //! The width left after every tile's base width, never below 0.
    qreal slack = 0;
};
