// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

/*!
 * \brief An application's icon from what the desktop tells of it: its desktop entry's icon,
 * else the pictures its window carries (_NET_WM_ICON).
 */
namespace ApplicationIcon
{
//! The size icons are given at.
inline constexpr int size = 64;
//! Bytes read at most from an icon file a desktop entry names by path.
inline constexpr qint64 fileLimit = 4 * 1024 * 1024;

/*!
 * \brief The picture of _NET_WM_ICON's \a values (width, height, then width × height ARGB
 * pixels, repeated) nearest \a preferred in size: the smallest at least as wide, else the widest.
 *
 * The values come from another client: a picture whose width or height is 0, larger than
 * 1024, or whose pixels run past the end (w·h + 2 > what is left) ends the list; what came
 * before it is still used. Nothing when no picture is whole.
 */
[[nodiscard]] std::optional<QImage> fromNetWmIcon(const std::vector<uint32_t> &values, int preferred = size);

/*!
 * \brief The icon of the installed application whose windows have WM_CLASS class \a wmClass:
 * the first desktop entry (in XDG order) whose StartupWMClass is it, else the entry named after
 * it as given or lower-cased, its Icon drawn from the icon theme or read from its path.
 * Nothing without a GUI application, a matching entry or a drawable icon.
 */
[[nodiscard]] std::optional<QImage> fromDesktopEntry(const QString &wmClass, int preferred = size);

/*!
 * \brief The icon of the installed application with desktop-file id \a desktopId
 * ("org.gnome.gedit.desktop"): the entry of that name in the first application folder that has
 * one (XDG order), its Icon drawn as fromDesktopEntry() draws it. Nothing for an id that is not
 * valid (DesktopId::isValid), without a GUI application, or when that entry is deleted, cannot
 * be read or has no drawable icon.
 */
[[nodiscard]] std::optional<QImage> fromDesktopId(const QString &desktopId, int preferred = size);
} // namespace ApplicationIcon
