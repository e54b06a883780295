// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The application's own icon.
 *
 * bundledIcon() is the drawing shipped with the application; applicationIcon() is the icon the
 * running application shows (its window icon, set from the bundled drawing at start), falling
 * back to the bundled drawing when none is set.
 */
namespace ApplicationIcon
{
//! The icon's name in icon themes and desktop entries.
inline constexpr const char *themeName = "com.zelmor.Tavik";
[[nodiscard]] QIcon bundledIcon();
[[nodiscard]] QIcon applicationIcon();
} // namespace ApplicationIcon

//! Paints the running application's icon, stretched to the item's square, smoothly.
class ApplicationIconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ApplicationIconImage(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
