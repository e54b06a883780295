// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief An item that assistive technologies see as one element with a context menu: its
 * `Accessible` role, name and selection, the press action when `Accessible.onPressAction` is
 * handled, and a "ShowMenu" action that emits showMenuAction().
 *
 * Qt Quick's own accessible items offer no way to open a menu, so a menu opened only by a
 * right-click would be out of a screen reader's or a switch device's reach. Lay it over the
 * control (it takes no pointer input) and set its `Accessible` properties instead of the
 * control's; it is a leaf, so the control's own texts stay out of the way. Main thread only.
 */
class ContextMenuAccessible : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ContextMenuAccessible(QQuickItem *parent = nullptr);

Q_SIGNALS:
    //! An assistive technology asked for the menu; open it at the item.
    void showMenuAction();
};
