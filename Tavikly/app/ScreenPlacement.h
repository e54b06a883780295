// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWindow;
class Screens;

/*!
 * \brief Where the application's windows open: each wholly on one screen.
 *
 * A window opened for the first time is centred on the free area (the visible frame) of the
 * screen of the application's window it was asked from, which stands in for a parent, or else of
 * the screen holding the pointer; one opened again stays where it was while that lies wholly on
 * one screen, and is otherwise moved the least way into the screen that holds most of it. A
 * window larger than that area is cut to it as far as its minimum size allows. The frame the
 * window manager adds is known only once it has framed the window: until then the frames of the
 * application's other windows stand in, and once the window is shown a frame placed here on that
 * guess is checked again and moved in when it sticks out. The screens are those of \a screens, in native
 * coordinates; without screens nothing is moved. Main thread only.
 */
namespace ScreenPlacement
{
//! \a frame cut to \a area's size where it is larger, then moved the least way into \a area.
[[nodiscard]] QRect fitted(const QRect &frame, const QRect &area);
//! A frame of \a size centred in \a area, fitted to it.
[[nodiscard]] QRect centred(QSize size, const QRect &area);
//! The area among \a areas that holds most of \a frame; the first when none holds any; empty when there are none.
[[nodiscard]] QRect areaHolding(const QRect &frame, const QList<QRect> &areas);
//! Whether \a frame lies wholly within one of \a areas.
[[nodiscard]] bool liesWithinOne(const QRect &frame, const QList<QRect> &areas);

//! The free areas (visible frames) of \a screens' screens, in native coordinates, in their order.
[[nodiscard]] QList<QRect> screenAreas(Screens &screens);
/*!
 * \brief The free area a new \a window opens on: that of the screen holding the centre of the
 * application's focused window (the one it was asked from), else of the screen holding the
 * pointer, else the main display's; empty without screens.
 */
[[nodiscard]] QRect openingArea(Screens &screens, const QWindow *window);

/*!
 * \brief Places \a window, which is about to be shown, as the namespace describes: centred on
 * the opening area when \a firstTime (or when it lies on no screen there is now), else kept where
 * its frame is when that lies wholly on a screen, and moved into the screen holding most of it
 * when not. A maximised, full-screen or minimised window is left to the window manager.
 *
 * Returns where it asked the frame to go, or none when it left the window where it was.
 */
std::optional<QPoint> placeForShowing(Screens &screens, QWindow *window, bool firstTime);

/*!
 * \brief Places \a window this way each time it is shown, whoever shows it, and checks its frame
 * again once the window manager has framed it; \a screens must outlive the window.
 *
 * With \a hasOwnPlace, its owner has put it somewhere already: the first showing keeps that
 * place (fitted onto a screen) instead of centring it.
 */
void keepOnScreen(Screens &screens, QWindow *window, bool hasOwnPlace = false);
} // namespace ScreenPlacement
