// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowAction.h"

#include "geometry/Rect.h"
#include "screens/Screens.h"

#include <QList>
#include <QtGlobal>

#include <optional>

/*!
 * \brief One display as window management sees it, in global coordinates with y upward.
 *
 * Displays are listed by frame minX, then frame minY, wherever they are navigated.
 */
struct DisplayGeometry {
    //! The display's stable number; the record's identity.
    quint32 id = 0;
    //! The whole screen.
    Rect frame;
    //! The screen less panels and docks; every target frame lies inside it.
    Rect visibleFrame;
    //! The backing scale factor.
    double scale = 1;

    bool operator==(const DisplayGeometry &) const = default;

    /*!
     * The display \a frame belongs to: the one whose visible frame it overlaps most (ties go to the
     * earlier display); when it overlaps none, the one whose visible-frame centre is nearest to the
     * frame's centre. Nothing only for an empty list.
     */
    [[nodiscard]] static std::optional<DisplayGeometry> bestMatch(const Rect &frame, const QList<DisplayGeometry> &displays);

    /*!
     * \a frame moved and resized to lie inside \a bounds: sizes are raised to \a minimumSize and cut
     * to the bounds' size, then the frame is pushed back inside. Bounds smaller than the minimum
     * size win.
     */
    [[nodiscard]] static Rect clampFrame(const Rect &frame, const Rect &bounds, Size minimumSize);

    /*!
     * \a frame moved to the next display (for `nextDisplay`) or the previous one (for any other
     * action) in display order, wrapping around, keeping its position and size relative to the
     * visible frame, then clamped into the target's visible frame with a minimum of 160 × 100.
     *
     * \throws TavikError accessibilityFailure("No adjacent display is available.") with fewer than
     * two displays or when the frame's display cannot be found.
     */
    [[nodiscard]] static Rect frameOnAdjacentDisplay(WindowAction action, const QList<DisplayGeometry> &displays, const Rect &frame);

    //! The display of \a screen; nothing when the screen has no number.
    [[nodiscard]] static std::optional<DisplayGeometry> fromScreen(const ScreenInfo &screen);

    //! \a displays in display order: frame minX ascending, then frame minY; stable otherwise.
    [[nodiscard]] static QList<DisplayGeometry> sortedForNavigation(QList<DisplayGeometry> displays);
};
