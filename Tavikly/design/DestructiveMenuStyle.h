// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

class QAction;
class QMenu;

/*!
 * \brief Draws the entries of a menu that remove or delete something in the critical colour, as
 * the desktop's menus mark a destructive entry, in the application's own style otherwise.
 *
 * An entry is destructive when its action was marked(); the look follows the menu's palette
 * (the critical colour of a light or a dark menu). Main thread only.
 */
class DestructiveMenuStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    //! The action's property that marks it.
    static constexpr const char *property = "destructive";

    //! Marks \a action as destructive; its menu needs the style (use()).
    static void mark(QAction *action);
    //! Has \a menu draw its marked entries in the critical colour; the style goes with the menu.
    static void use(QMenu *menu);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget = nullptr) const override;

private:
    DestructiveMenuStyle() = default;
};
