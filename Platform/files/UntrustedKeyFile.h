// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <glib.h>

#include <memory>

/*!
 * \brief A desktop entry or other GLib key file the application did not write, read through
 * UntrustedFile within the desktop-entry bound. Used only inside the layers (GLib is theirs).
 */
namespace UntrustedKeyFile
{
struct Free {
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
using Pointer = std::unique_ptr<GKeyFile, Free>;

//! The parsed file at \a path; none when it cannot be had, with the reason in \a reason (left
//! empty when nothing is at the path, the ordinary case that needs no report).
[[nodiscard]] Pointer read(const QString &path, QString *reason);
} // namespace UntrustedKeyFile
