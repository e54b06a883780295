// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Compositor
{
//! Whether a compositing manager runs on the display's default screen (it owns "_NET_WM_CM_S<n>").
//! Without one, translucent windows show black where they are clear. False without a display.
[[nodiscard]] bool isRunning();
}
