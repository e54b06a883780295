// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalizedRect.h"

#include <cmath>

#include <QJsonValue>

// Converts frames to fractions of a container and back, and carries those fractions through JSON.
// Going in, the container's origin is subtracted before dividing by its size; coming out, the size
// is multiplied before the origin is added, so the two directions undo each other for a container
// with a positive size. The JSON functions do not test for finite values themselves;
// WindowPlacement::encodeList() calls isFinite() before it writes.
NormalizedRect NormalizedRect::fromFrame(const Rect &frame, const Rect &container)
{
    const double w = container.width();
    const double h = container.height();
    // Written as negated comparisons so that a NaN size also ends here instead of reaching the
    // divisions.
    if (!(w > 0) || !(h > 0))
        return {0, 0, 1, 1};
    return {(frame.minX() - container.minX()) / w, (frame.minY() - container.minY()) / h, frame.width() / w, frame.height() / h};
}

Rect NormalizedRect::toFrame(const Rect &container) const
{
    return Rect(container.minX() + x * container.width(), container.minY() + y * container.height(), width * container.width(),
                height * container.height());
}

QJsonObject NormalizedRect::toJson() const
{
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

std::optional<NormalizedRect> NormalizedRect::fromJson(const QJsonValue &json, QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<NormalizedRect> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!json.isObject())
        return fail(QStringLiteral("a normalized rectangle must be a JSON object"));
    const QJsonObject object = json.toObject();
    NormalizedRect result;
    // Each key is paired with the field it fills. The keys are checked in this order, so the first
    // bad one is the one reported.
    const std::pair<const char *, double *> members[] = {
        {"x", &result.x},
        {"y", &result.y},
        {"width", &result.width},
        {"height", &result.height},
    };
    for (const auto &[key, target] : members) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing key is told apart from a wrong type: a JSON null is present, so it gets the
        // "not a number" message below.
        if (value.isUndefined())
            return fail(QStringLiteral("the key \"%1\" is missing").arg(QLatin1String(key)));
        if (!value.isDouble())
            return fail(QStringLiteral("the key \"%1\" is not a number").arg(QLatin1String(key)));
        *target = value.toDouble();
    }
    return result;
}

bool NormalizedRect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}
