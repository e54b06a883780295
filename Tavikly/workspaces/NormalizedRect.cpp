// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalizedRect.h"

#include <cmath>

QJsonObject NormalizedRect::toJson() const
{
    return {
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
    };
}

std::optional<NormalizedRect> NormalizedRect::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue values[] = {object.value(QStringLiteral("x")), object.value(QStringLiteral("y")),
                                 object.value(QStringLiteral("width")), object.value(QStringLiteral("height"))};
    for (const QJsonValue &value : values) {
        if (!value.isDouble())
            return std::nullopt;
    }
    return NormalizedRect{values[0].toDouble(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble()};
}

bool NormalizedRect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}
