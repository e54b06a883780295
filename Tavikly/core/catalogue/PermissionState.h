// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

/*!
 * \brief The state of one permission. Encoded as its raw value, which is the form the
 * permission report prints. The application never lists all states.
 */
enum class PermissionState { granted, denied, notRequested, restricted, requiresRelaunch, unavailable, needsReview };

template<>
struct RawEnumTraits<PermissionState> {
    static constexpr std::array<std::pair<PermissionState, const char *>, 7> cases{{
        {PermissionState::granted, "granted"},
        {PermissionState::denied, "denied"},
        {PermissionState::notRequested, "notRequested"},
        {PermissionState::restricted, "restricted"},
        {PermissionState::requiresRelaunch, "requiresRelaunch"},
        {PermissionState::unavailable, "unavailable"},
        {PermissionState::needsReview, "needsReview"},
    }};
};
