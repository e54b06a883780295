// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserDefaults.h"

DefaultsKind kindOf(const DefaultsValue &value)
{
    return static_cast<DefaultsKind>(value.index());
}

std::optional<DefaultsKind> UserDefaults::kind(const QString &key) const
{
    const auto stored = value(key);
    return stored ? std::optional(kindOf(*stored)) : std::nullopt;
}
