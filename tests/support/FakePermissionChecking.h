// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionChecking.h"

#include <QHash>

//! Permission states a test sets; unset ones read as not requested.
class FakePermissionChecking : public PermissionChecking
{
public:
    QHash<PermissionKind, PermissionState> states;
    int calls = 0;

    PermissionState state(PermissionKind permission) override
    {
        ++calls;
        return states.value(permission, PermissionState::notRequested);
    }
};
