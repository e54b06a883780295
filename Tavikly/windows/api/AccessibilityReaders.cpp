// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"

namespace
{
template<typename T>
std::optional<T> read(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    AXValue value;
    if (ax.copyAttributeValue(element, attribute, value) != AXError::success)
        return std::nullopt;
    if (const T *typed = std::get_if<T>(&value))
        return *typed;
    return std::nullopt;
}
} // namespace

namespace AccessibilityReaders
{
std::optional<AXElement> copyElementAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    auto result = read<AXElement>(ax, element, attribute);
    if (result && !result->isValid())
        return std::nullopt;
    return result;
}

std::optional<Point> copyPointAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<Point>(ax, element, attribute);
}

std::optional<Size> copySizeAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<Size>(ax, element, attribute);
}

std::optional<QList<AXElement>> copyElementArrayAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<QList<AXElement>>(ax, element, attribute);
}
} // namespace AccessibilityReaders

std::optional<QString> axStringAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<QString>(ax, element, attribute);
}

std::optional<bool> axBoolAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<bool>(ax, element, attribute);
}

std::optional<QList<AXElement>> axElementsAttribute(Accessibility &ax, const AXElement &element, const QString &attribute)
{
    return read<QList<AXElement>>(ax, element, attribute);
}

namespace AccessibilityCoordinates
{
Rect toGlobal(Point position, Size size, double primaryMaxY)
{
    return Rect(position.x, primaryMaxY - position.y - size.height, size.width, size.height);
}

Rect toGlobal(const Rect &accessibilityRect, double primaryMaxY)
{
    return Rect(accessibilityRect.minX(), primaryMaxY - accessibilityRect.minY() - accessibilityRect.height(), accessibilityRect.width(),
                accessibilityRect.height());
}

Point position(const Rect &frame, double primaryMaxY)
{
    return Point{frame.minX(), primaryMaxY - frame.minY() - frame.height()};
}
} // namespace AccessibilityCoordinates
