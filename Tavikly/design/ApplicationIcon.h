// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

/*!
 * \brief The application's own icon.
 *
 * bundledIcon() is the icon shipped with the application: the drawing's pictures, rendered at
 * build time at pictureSides; drawing() is the drawing itself, for sizes beyond them.
 * applicationIcon() is the icon the running application shows (its window icon, set from the
 * bundled icon at start), falling back to the bundled icon when none is set.
 */
namespace ApplicationIcon
{
//! The icon's name in icon themes and desktop entries.
inline constexpr const char *themeName = "com.zelmor.Tavik";
//! The sides of the bundled pictures, in pixels, smallest first: those Qt gives the window manager.
inline constexpr std::array<int, 4> pictureSides{16, 32, 64, 128};
[[nodiscard]] QIcon bundledIcon();
[[nodiscard]] QIcon drawing();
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
