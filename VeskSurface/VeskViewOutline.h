// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskBackdrop.h"
#include "VeskOutlineItem.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Vesk;

/*!
 * \brief The chrome's outline (VeskShape) over all of the item: the backdrop of the state object
 * `vesk` is painted inside it, and the item contains a point only inside it, so that an item whose containmentMask it is
 * (the chrome, for hovering) follows the outline and not its bounding box.
 *
 * The backdrop's layers are VeskBackdropLayers', for the appearance `dark` and for whether a
 * compositor runs (`composited`, read from the display when the item is made). Antialiased; no
 * input of its own.
 */
class VeskViewOutline : public VeskOutlineItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Vesk *vesk READ vesk WRITE setVesk NOTIFY veskChanged)
    //! The colour painted inside the outline: a solid backdrop's own, else the backmost layer's.
    Q_PROPERTY(QColor color READ color NOTIFY backdropChanged)
    //! Whether materials are drawn for the dark appearance; the host binds the resolved appearance.
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY backdropChanged)
    //! Whether a compositor shows what lies behind the window; without one materials lie over black.
    Q_PROPERTY(bool composited READ isComposited WRITE setComposited NOTIFY backdropChanged)

public:
    explicit VeskViewOutline(QQuickItem *parent = nullptr);

    [[nodiscard]] Vesk *vesk() const;
    void setVesk(Vesk *vesk);
    //! The state object's backdrop; the default one without a state object.
    [[nodiscard]] const VeskBackdrop &backdrop() const;
    [[nodiscard]] QColor color() const;
    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool isComposited() const { return m_composited; }
    void setComposited(bool composited);

    //! Whether \a point (item coordinates) lies inside the outline.
    [[nodiscard]] bool contains(const QPointF &point) const override;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void veskChanged();
    void backdropChanged();

private:
    QPointer<Vesk> m_vesk;
    QMetaObject::Connection m_backdropConnection;
    bool m_dark = false;
    bool m_composited = false;
};
