// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>

#include <optional>

/*!
 * \brief A rectangle as fractions of a display's visible frame, origin bottom-left, y up.
 *
 * Values are kept as computed, also outside 0…1 (a window hanging off its display).
 */
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const NormalizedRect &) const = default;

    //! The number keys "x", "y", "width" and "height".
    [[nodiscard]] QJsonObject toJson() const;
    //! Nothing unless all four keys hold numbers.
    [[nodiscard]] static std::optional<NormalizedRect> fromJson(const QJsonValue &json);
    [[nodiscard]] bool isFinite() const;
};
