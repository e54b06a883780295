// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QPoint>
#include <QWindow>

/*!
 * \brief Shows \a menu at \a position (global) as a menu of \a window: transient for it, so that
 * the window that opened it knows it shows (the notch stays open under a menu it opened).
 */
inline void popUpMenuFor(QMenu &menu, QWindow *window, QPoint position)
{
    menu.winId();
    if (QWindow *handle = menu.windowHandle(); handle && window)
        handle->setTransientParent(window);
    menu.popup(position);
}
