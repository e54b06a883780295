// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManagerActionTileGrid.h"

#include <QJSEngine>

#include <cmath>

int ManagerActionTileGrid::columnCount(qreal width)
{
    if (!(width > 0))
        return 1;
    return std::max(1, int(std::floor((width + columnSpacing) / (minimumWidth + columnSpacing))));
}

qreal ManagerActionTileGrid::columnWidth(qreal width)
{
    const int columns = columnCount(width);
    return std::max(0.0, (width - (columns - 1) * columnSpacing) / columns);
}

ManagerActionTileGrid *ManagerActionTileGrid::create(QQmlEngine *, QJSEngine *)
{
    static ManagerActionTileGrid grid;
    QJSEngine::setObjectOwnership(&grid, QJSEngine::CppOwnership);
    return &grid;
}

#include "moc_ManagerActionTileGrid.cpp"
