// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowAction.h"

#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

/*!
 * \brief The part of the screen each window action's small picture fills.
 *
 * Regions are fractions of a miniature screen with the origin at its top-left corner and y
 * downward (the drawing's own convention). The display moves and undo have none and show their
 * symbol. The picture is fixed per action: no real display, gap or window changes it. QML
 * reaches it as the singleton "WindowSnapIconRegions".
 */
class WindowSnapIconRegions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    //! The outline's size and the inset of its 18 by 12 interior.
    static constexpr qreal outlineWidth = 22;
    static constexpr qreal outlineHeight = 16;
    static constexpr qreal inset = 2;

    [[nodiscard]] static std::optional<QRectF> region(WindowAction action);
    //! The filled rectangle inside the 22 by 16 outline, at least 2 by 2.
    [[nodiscard]] static QRectF filledRect(const QRectF &region);

    //! The filled rectangle for the action named \a action, or undefined when it shows its symbol.
    Q_INVOKABLE static QVariant filledRect(const QString &action);

    static WindowSnapIconRegions *create(QQmlEngine *, QJSEngine *);

private:
    WindowSnapIconRegions() = default;
};
