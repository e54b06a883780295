// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskBackdrop.h"
#include "VeskShape.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Vesk;

/*!
 * \brief The chrome's outline (VeskShape) over all of the item: the backdrop of the state object
 * `vesk` is painted inside it, and the item contains a point only inside it, so that an item whose containmentMask it is
 * (the chrome, for hovering) follows the outline and not its bounding box.
 *
 * A solid backdrop paints its colour; the other kinds paint the default backdrop's black until
 * they get drawings of their own. Antialiased; no input of its own.
 */
class VeskViewOutline : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool floating READ isFloating WRITE setFloating NOTIFY shapeChanged)
    Q_PROPERTY(qreal topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(Vesk *vesk READ vesk WRITE setVesk NOTIFY veskChanged)
    //! The colour painted inside the outline.
    Q_PROPERTY(QColor color READ color NOTIFY backdropChanged)

public:
    explicit VeskViewOutline(QQuickItem *parent = nullptr);

    [[nodiscard]] bool isFloating() const { return m_shape.form == VeskChromeForm::floating; }
    void setFloating(bool floating);
    [[nodiscard]] qreal topCornerRadius() const { return m_shape.topCornerRadius; }
    void setTopCornerRadius(qreal radius);
    [[nodiscard]] qreal bottomCornerRadius() const { return m_shape.bottomCornerRadius; }
    void setBottomCornerRadius(qreal radius);
    [[nodiscard]] Vesk *vesk() const;
    void setVesk(Vesk *vesk);
    //! The state object's backdrop; the default one without a state object.
    [[nodiscard]] const VeskBackdrop &backdrop() const;
    [[nodiscard]] QColor color() const;

    [[nodiscard]] const VeskShape &shape() const { return m_shape; }
    //! Whether \a point (item coordinates) lies inside the outline.
    [[nodiscard]] bool contains(const QPointF &point) const override;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();
    void veskChanged();
    void backdropChanged();

private:
    void setShape(const VeskShape &shape);

    VeskShape m_shape;
    QPointer<Vesk> m_vesk;
    QMetaObject::Connection m_backdropConnection;
};
