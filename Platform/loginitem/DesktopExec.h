// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/*!
 * \brief The Exec key of desktop entries, written and read as freedesktop.org's desktop entry format defines it.
 *
 * Two layers of escaping apply: the argument quoting of the Exec key (inside double quotes,
 * '"', '`', '$' and '\' take a backslash; a literal '%' is written "%%"), and below it the
 * escapes of every string value ("\\", "\n", "\t", "\r", "\s"). Writing applies the quoting
 * first; reading undoes the string escapes first.
 */
namespace DesktopExec
{
//! \a argument as one double-quoted Exec argument, '%' doubled, before the string escapes.
[[nodiscard]] QString quoteArgument(const QString &argument);
//! \a value with the string escapes of a desktop entry value applied, ready to follow "Key=".
[[nodiscard]] QString escapeValue(const QString &value);
//! The Exec value (string escapes already undone) split into its arguments, field codes
//! removed and "%%" read as '%'; none when a quote is left open or a backslash ends the line.
[[nodiscard]] std::optional<QStringList> parseArguments(const QString &exec);
} // namespace DesktopExec
