// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestructiveMenuStyle.h"

#include "TToken.h"

#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>

// Recolours marked menu entries as they are drawn. mark() leaves a property on the action, use()
// gives the menu a style of its own, and drawControl() finds the action being drawn and swaps its
// text colours, leaving the rest to the base style.
void DestructiveMenuStyle::mark(QAction *action)
{
    if (action)
        action->setProperty(property, true);
}

void DestructiveMenuStyle::use(QMenu *menu)
{
    if (!menu)
        return;
    auto *style = new DestructiveMenuStyle;
    // The menu does not own its style: its end takes the style with it.
    style->setParent(menu);
    menu->setStyle(style);
}

void DestructiveMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // The option does not name its action, so it is found by the centre of the entry's rectangle.
    const QAction *action = menu && item && element == CE_MenuItem ? menu->actionAt(item->rect.center()) : nullptr;
    // A disabled entry keeps its usual greyed look, even when marked.
    if (!action || !action->property(property).toBool() || !action->isEnabled()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem marked(*item);
    // Lightness runs from 0 to 255: a menu background of 40 counts as dark, one of 240 as light.
    const bool dark = marked.palette.color(QPalette::Window).lightness() < 128;
    const QColor critical = TToken::critical().color(dark ? ColorScheme::dark : ColorScheme::light);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        marked.palette.setColor(role, critical);
    QProxyStyle::drawControl(element, &marked, painter, widget);
}

#include "moc_DestructiveMenuStyle.cpp"
