// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskShape.h"

#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief A painted item over all of the chrome that draws inside its outline (VeskShape of the
 * chrome's form and current radii): the base of the backdrop's and the feedback light's items.
 * A change of the outline repaints the item.
 */
class VeskOutlineItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool floating READ isFloating WRITE setFloating NOTIFY shapeChanged)
    Q_PROPERTY(qreal topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY shapeChanged)

public:
    explicit VeskOutlineItem(QQuickItem *parent = nullptr);

    [[nodiscard]] bool isFloating() const { return m_shape.form == VeskChromeForm::floating; }
    void setFloating(bool floating);
    [[nodiscard]] qreal topCornerRadius() const { return m_shape.topCornerRadius; }
    void setTopCornerRadius(qreal radius);
    [[nodiscard]] qreal bottomCornerRadius() const { return m_shape.bottomCornerRadius; }
    void setBottomCornerRadius(qreal radius);

    [[nodiscard]] const VeskShape &shape() const { return m_shape; }
    //! The outline in the item's bounds.
    [[nodiscard]] QPainterPath outline() const { return m_shape.path(boundingRect()); }

Q_SIGNALS:
    void shapeChanged();

private:
    void setShape(const VeskShape &shape);

    VeskShape m_shape;
};
