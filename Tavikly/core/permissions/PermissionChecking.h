// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"

/*!
 * \brief What services that hold the permission service may ask of it.
 *
 * The window manager keeps the instance it is given; its own trust check asks the accessibility
 * layer directly. On Linux, accessibility counts as granted when an X11 display with an EWMH
 * window manager is present.
 */
class PermissionChecking
{
public:
    virtual ~PermissionChecking() = default;

    //! The current state of \a permission. Main thread only.
    [[nodiscard]] virtual PermissionState state(PermissionKind permission) = 0;
};
