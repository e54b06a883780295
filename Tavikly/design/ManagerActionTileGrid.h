// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/*!
 * \brief The column layout of a grid of manager action tiles: one adaptive column of at least
 * 170 pixels, unbounded above, 12 pixels between columns.
 *
 * As many columns as fit at the minimum width, sharing the width equally; always at least one.
 * QML reaches it as the singleton "ManagerActionTileGrid".
 */
class ManagerActionTileGrid : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal minimumColumnWidth READ minimumColumnWidth CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)

public:
    static constexpr qreal minimumWidth = 170;
    static constexpr qreal columnSpacing = 12;

    [[nodiscard]] qreal minimumColumnWidth() const { return minimumWidth; }
    [[nodiscard]] qreal spacing() const { return columnSpacing; }
    [[nodiscard]] Q_INVOKABLE static int columnCount(qreal width);
    [[nodiscard]] Q_INVOKABLE static qreal columnWidth(qreal width);

    static ManagerActionTileGrid *create(QQmlEngine *, QJSEngine *);

private:
    ManagerActionTileGrid() = default;
};
