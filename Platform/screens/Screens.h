// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Point.h"
#include "geometry/Rect.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

//! One screen as window management reads it: global coordinates, origin at the bottom-left
//! corner of the primary screen, y upward, in points.
struct ScreenInfo {
    //! The display's stable number; absent when the desktop gives none.
    std::optional<quint32> number;
    Rect frame;
    //! The frame less docks and panels.
    Rect visibleFrame;
    double backingScaleFactor = 1;
    //! The monitor's own name (its EDID's), else the desktop's name for it.
    QString name;
    //! What names the display across restarts and ports: its EDID's digest as a UUID, else the
    //! desktop's monitor name; absent when neither is known.
    std::optional<QString> stableID;
    //! A laptop's own panel.
    bool isBuiltIn = false;

    bool operator==(const ScreenInfo &) const = default;
};

/*!
 * \brief The screens, the pointer and the coordinate conversion between window management's
 * global coordinates (bottom-left origin, y up) and the desktop's native ones (top-left origin of
 * the whole desktop, y down, as windows are placed). Every call answers with what holds now: a
 * backend reads afresh, or keeps what changes only with an event it handles before answering.
 * Main thread only.
 */
class Screens
{
public:
    virtual ~Screens() = default;

    //! The screens in the desktop's order.
    [[nodiscard]] virtual QList<ScreenInfo> screens() = 0;
    //! The number of the main (primary) display; 0 when there is none.
    [[nodiscard]] virtual quint32 mainDisplayID() = 0;
    //! The pointer, in global coordinates.
    [[nodiscard]] virtual Point mouseLocation() = 0;
    /*!
     * The top edge of the primary display in global coordinates: the frame maxY of the screen
     * whose number is the main display's, else of the first screen; 0 without screens. Backends
     * may answer it more cheaply than by listing the screens.
     */
    [[nodiscard]] virtual double primaryScreenMaxY();
    //! Where the primary screen's top-left corner lies in native coordinates.
    [[nodiscard]] virtual QPoint nativePrimaryOrigin() = 0;

    /*!
     * \a frame (global coordinates) as a native rectangle, for placing this application's own
     * windows; \a primaryMaxY is the primary screen's top edge. Edges are rounded to pixels.
     */
    [[nodiscard]] static QRect toNative(const Rect &frame, double primaryMaxY, QPoint nativePrimaryOrigin);
};
