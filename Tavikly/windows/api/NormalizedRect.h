// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QJsonValue;

/*!
 * \brief A rectangle as fractions of a container (in practice a display's visible frame),
 * measured from the container's bottom-left corner with y upward.
 *
 * Saved window placements keep frames in this form so they land in the same place on a display
 * of another size. Fractions outside 0…1 are kept as they are.
 */
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const NormalizedRect &) const = default;

    //! False when any value is infinite or not a number (such a rectangle cannot be stored).
    [[nodiscard]] bool isFinite() const;

    //! \a frame's fractions of \a container; the whole container (0, 0, 1, 1) when the container
    //! has no width or no height.
    [[nodiscard]] static NormalizedRect fromFrame(const Rect &frame, const Rect &container);
    //! The frame these fractions stand for in \a container, not clamped to it.
    [[nodiscard]] Rect toFrame(const Rect &container) const;

    //! {"x", "y", "width", "height"}, each a number.
    [[nodiscard]] QJsonObject toJson() const;
    /*!
     * Reads the form toJson() writes. All four keys are required and must be numbers; other keys
     * are ignored and no range check is applied. On failure returns nothing and, when \a error is
     * given, sets it to a short reason.
     */
    [[nodiscard]] static std::optional<NormalizedRect> fromJson(const QJsonValue &json, QString *error = nullptr);
};
