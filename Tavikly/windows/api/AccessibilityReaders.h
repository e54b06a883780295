// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accessibility/Accessibility.h"
#include "geometry/Rect.h"

#include <QList>
#include <QString>

#include <optional>

/*!
 * \brief Typed reads of one accessibility attribute, and the conversion between accessibility
 * coordinates (top-left origin, y down) and window management's global ones (bottom-left origin
 * of the primary display, y up).
 *
 * Each reader asks once and yields nothing when the call fails, the value is empty or it has
 * another type; callers treat a missing boolean as false.
 */
namespace AccessibilityReaders
{
[[nodiscard]] std::optional<AXElement> copyElementAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
[[nodiscard]] std::optional<Point> copyPointAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
[[nodiscard]] std::optional<Size> copySizeAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
[[nodiscard]] std::optional<QList<AXElement>> copyElementArrayAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
} // namespace AccessibilityReaders

[[nodiscard]] std::optional<QString> axStringAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
[[nodiscard]] std::optional<bool> axBoolAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);
[[nodiscard]] std::optional<QList<AXElement>> axElementsAttribute(Accessibility &ax, const AXElement &element, const QString &attribute);

namespace AccessibilityCoordinates
{
//! The accessibility rectangle (\a position, \a size) in global coordinates, with \a primaryMaxY the
//! primary display's top edge: (x, H − y − h, w, h). Never rounded.
[[nodiscard]] Rect toGlobal(Point position, Size size, double primaryMaxY);
[[nodiscard]] Rect toGlobal(const Rect &accessibilityRect, double primaryMaxY);
//! The accessibility position of the global \a frame: (x, H − y − h).
[[nodiscard]] Point position(const Rect &frame, double primaryMaxY);
} // namespace AccessibilityCoordinates
