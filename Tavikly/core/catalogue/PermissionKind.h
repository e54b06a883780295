// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

//! The privacy permissions the application deals with, in declaration order.
enum class PermissionKind { accessibility, screenRecording, calendar, camera, inputMonitoring };

template<>
struct RawEnumTraits<PermissionKind> {
    static constexpr std::array<std::pair<PermissionKind, const char *>, 5> cases{{
        {PermissionKind::accessibility, "accessibility"},
        {PermissionKind::screenRecording, "screenRecording"},
        {PermissionKind::calendar, "calendar"},
        {PermissionKind::camera, "camera"},
        {PermissionKind::inputMonitoring, "inputMonitoring"},
    }};
};
