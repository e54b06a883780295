// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSizeF>

#include "geometry/Rect.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QScreen;

/*!
 * \brief One display as the notch sees it, in global coordinates (origin at the bottom-left of
 * the primary display, y up).
 *
 * The safe-area top and the two strips beside a camera housing describe a notch; no X11 display
 * reports one, so there they are 0 and empty.
 */
struct VeskDisplayGeometry {
    quint32 id = 0;
    Rect frame;
    Rect visibleFrame;
    double safeAreaTop = 0;
    Rect auxiliaryTopLeftArea;
    Rect auxiliaryTopRightArea;
    bool isBuiltIn = false;
    std::optional<QString> stableID;
    QString name;

    bool operator==(const VeskDisplayGeometry &) const = default;
};

//! The notch's frames on one display, each anchored to its top edge, and the values its views need.
//! A frame's size, as the panel takes sizes.
inline QSizeF sizeOf(const Rect &rect)
{
    return {rect.width(), rect.height()};
}

struct VeskPlacement {
    quint32 displayID = 0;
    Rect restingFrame;
    Rect hoverPreviewFrame;
    Rect mediaHoverFrame;
    Rect mediaTransientFrame;
    Rect pinnedExpandedFrame;
    //! Height of the top band content keeps clear.
    double contentTopInset = 0;
    //! Width of the centre gap the open header leaves above the notch.
    double hoverNotchExclusionWidth = 0;
    bool isNotched = false;

    bool operator==(const VeskPlacement &) const = default;
};

/*!
 * \brief Measures the displays for the notch, chooses the notch's display and lays the notch out
 * on it.
 *
 * The choice and the layout are pure and shared by every implementation; the measuring is the
 * implementation's. Main thread only, but for placement(), which any thread may call.
 */
class ScreenGeometryProviding
{
public:
    virtual ~ScreenGeometryProviding() = default;

    //! Every display that has a number, in the desktop's order, read afresh.
    [[nodiscard]] virtual QList<VeskDisplayGeometry> displays() = 0;
    //! The desktop's screen showing display \a id; null when none does.
    [[nodiscard]] virtual QScreen *screen(quint32 id) = 0;

    /*!
     * The display with \a preferredStableID when connected, else the first built-in display with
     * a notch, else the one at the origin (the primary), else the first; none for no displays.
     */
    [[nodiscard]] static std::optional<VeskDisplayGeometry> preferredDisplay(const QList<VeskDisplayGeometry> &displays,
                                                                             const std::optional<QString> &preferredStableID);
    //! The notch's frames on \a display; with \a hidesRestingSurface a display without a notch rests with no height.
    [[nodiscard]] static VeskPlacement placement(const VeskDisplayGeometry &display, bool hidesRestingSurface);
    //! The notch of \a display, as the surface measures it; none on a display without one.
    [[nodiscard]] static std::optional<Rect> notchRect(const VeskDisplayGeometry &display);
    //! The stable id and name of every display that has a stable id, for choosing one; an empty name reads "Display".
    [[nodiscard]] static QList<std::pair<QString, QString>> pickerEntries(const QList<VeskDisplayGeometry> &displays);

    //! Resting height without a notch, when the resting surface shows: the top panel's, at least this.
    static constexpr double minimumNotchlessRestingHeight = 28;
    static constexpr double notchlessRestingWidth = 185;
    static constexpr double notchlessHoverWidth = 364;
    static constexpr double hoverHeight = 52;
    static constexpr double mediaHeight = 72;
    static constexpr double pinnedWidth = 500;
    static constexpr double pinnedHeight = 160;
};
