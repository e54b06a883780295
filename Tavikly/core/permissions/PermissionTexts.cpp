// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionTexts.h"

#include "PermissionRequirement.h"

namespace
{
// Turns raw strings from QML into enum cases and hands each case to a free text function, with an
// empty string when no case matches.
template<typename E, typename Text>
QString textOf(const QString &raw, Text text)
{
    const std::optional<E> value = fromRawValue<E>(raw);
    return value ? text(*value) : QString();
}
} // namespace

QString PermissionTexts::title(const QString &kind)
{
    return textOf<PermissionKind>(kind, permissionTitle);
}

QString PermissionTexts::symbolName(const QString &kind)
{
    return textOf<PermissionKind>(kind, permissionSymbolName);
}

QString PermissionTexts::purpose(const QString &kind)
{
    return textOf<PermissionKind>(kind, permissionPurpose);
}

QString PermissionTexts::stateLabel(const QString &state)
{
    return textOf<PermissionState>(state, permissionStateLabel);
}

QString PermissionTexts::stateTone(const QString &state)
{
    // Goes in two steps, from state to tone and from tone to its raw value.
    return textOf<PermissionState>(state, [](PermissionState value) { return rawValue(permissionStateTone(value)); });
}

QString PermissionTexts::capabilityTitle(const QString &capability)
{
    // Inside the class the plain name would find this member, so the global function needs the
    // leading colons.
    return textOf<AppCapability>(capability, ::capabilityTitle);
}
