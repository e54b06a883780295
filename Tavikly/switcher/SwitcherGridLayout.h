// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Size.h"

#include <QObject>
#include <QSizeF>

/*!
 * \brief The switcher panel's geometry for a number of windows on one visible frame.
 *
 * Cards are 210 to 320 wide, as many to a row as the panel (at most 82 % of the frame's width
 * and 1200) allows; a list that just overflows one row makes two balanced rows instead of a full
 * row and a short one; at most three rows show, more scroll. Caps come before floors, so a tiny
 * frame still gets a 360 by 240 panel. Only the frame's width and height count.
 */
struct SwitcherGridLayout {
    Q_GADGET
    Q_PROPERTY(QSizeF panelSize READ panelQSize)
    Q_PROPERTY(QSizeF cardSize READ cardQSize)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(int visibleRows MEMBER visibleRows)
    Q_PROPERTY(bool requiresScrolling MEMBER requiresScrolling)

public:
    static constexpr double spacing = 14;

    Size panelSize;
    Size cardSize;
    int columns = 1;
    int visibleRows = 1;
    bool requiresScrolling = false;

    //! The layout of \a count windows (0 counts as 1) on a visible frame of \a width by \a height.
    [[nodiscard]] static SwitcherGridLayout make(int count, double width, double height);

    [[nodiscard]] QSizeF panelQSize() const { return {panelSize.width, panelSize.height}; }
    [[nodiscard]] QSizeF cardQSize() const { return {cardSize.width, cardSize.height}; }

    bool operator==(const SwitcherGridLayout &) const = default;
};

Q_DECLARE_METATYPE(SwitcherGridLayout)
