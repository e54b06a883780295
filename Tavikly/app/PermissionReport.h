// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

//! The permission report's process (`tavikly --permission-doctor [path]`), composed here like the application's.
namespace PermissionReport
{
/*!
 * The whole run over the desktop: the user's settings read as they are, never repaired or saved,
 * the install's identity and the display's X11 answers (all no without one). Answers the
 * process's exit status (PermissionDoctor).
 */
[[nodiscard]] int run(int argc, char **argv);
} // namespace PermissionReport
