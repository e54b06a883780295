// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserDefaults.h"

#include <cmath>

DefaultsKind kindOf(const DefaultsValue &value)
{
    return static_cast<DefaultsKind>(value.index());
}

bool storesAlike(const DefaultsValue &a, const DefaultsValue &b)
{
    if (a.index() != b.index())
        return false;
    if (const double *x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
    }
    return a == b;
}

std::optional<DefaultsKind> UserDefaults::kind(const QString &key) const
{
    const auto stored = value(key);
    return stored ? std::optional(kindOf(*stored)) : std::nullopt;
}
