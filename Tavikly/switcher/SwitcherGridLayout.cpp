// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherGridLayout.h"

#include <algorithm>
#include <cmath>

// Works in one pass with no state kept between calls: the frame's width gives the columns that
// fit, the count then settles columns and rows, and the card and panel sizes follow from those.
SwitcherGridLayout SwitcherGridLayout::make(int count, double width, double height)
{
    const double maxWidth = std::min(0.82 * width, 1200.0);
    const double inner = maxWidth - 56;
    // 224: the smallest card and one spacing. maxWidth is at most 1200, so fitting stays small.
    const double fitting = std::trunc((inner + spacing) / 224);
    // At a width of 1440, inner is 1124.8 and 1138.8 / 224 is about 5.08, so fit is 5. A tiny
    // frame gives a quotient below 2, even a negative one, and still gets one column.
    const int fit = fitting < 2 ? 1 : int(fitting);
    const int n = std::max(count, 1);

    int columns = fit;
    if (count <= fit)
        columns = n;
    else if (2 * fit >= n)
        columns = (n + 1) / 2;
    // With fit 5, 7 windows take 4 columns in 2 rows; 11 windows keep 5 columns and need 3 rows.
    const int rows = (n + columns - 1) / columns;
    const int visibleRows = std::min(rows, 3);

    const double cardWidth = std::min(std::max((inner - spacing * (columns - 1)) / columns, 210.0), 320.0);
    const double cardHeight = std::min(std::max(0.64 * cardWidth, 130.0), 210.0);
    const double panelWidth = std::max(std::min(columns * cardWidth + 56 + spacing * (columns - 1), maxWidth), 360.0);
    const double panelHeight = std::max(
        std::min(visibleRows * (cardHeight + 42) + 92 + spacing * (visibleRows - 1), std::min(0.72 * height, 760.0)), 240.0);

    SwitcherGridLayout layout;
    layout.panelSize = {panelWidth, panelHeight};
    layout.cardSize = {cardWidth, cardHeight};
    layout.columns = columns;
    layout.visibleRows = visibleRows;
    layout.requiresScrolling = rows > 3;
    return layout;
}

#include "moc_SwitcherGridLayout.cpp"
