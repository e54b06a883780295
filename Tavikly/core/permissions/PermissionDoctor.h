// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class InstallIdentity;
class PermissionService;
class UserDefaults;

/*!
 * \brief The command-line permission report, `tavikly --permission-doctor [path]`, which the
 * application's PermissionReport runs.
 *
 * Reads every permission's state as a fresh permission service sees it, with the install's
 * identity, and writes one JSON object (indented, keys sorted) to the file at the path, or to
 * standard output followed by a line feed. It never builds the application's environment or
 * opens a window, and needs no display. It reads the settings as they are and changes no file
 * of the user's: a damaged settings file is neither moved aside nor written. The exit status is 0 when the report was written; when
 * it cannot be written, one line on standard error says why and the status is 1.
 */
namespace PermissionDoctor
{
inline constexpr QLatin1String option{"--permission-doctor"};

//! Whether any argument after the program name is exactly the option.
[[nodiscard]] bool isRequested(int argc, char **argv);
//! The argument after the first option, unless it is missing or begins with "-".
[[nodiscard]] std::optional<QString> outputPath(const QStringList &arguments);

//! The report for \a service, the request marks in \a defaults and \a identity.
[[nodiscard]] QJsonObject makeReport(PermissionService &service, const UserDefaults &defaults, const InstallIdentity &identity);
//! Indented JSON with sorted keys, without a trailing line feed.
[[nodiscard]] QByteArray serialize(const QJsonObject &report);
/*!
 * Writes \a data to \a path (created or replaced; a FIFO, device or folder there is refused at
 * once) or, without one, with a line feed to standard output.
 */
[[nodiscard]] bool writeReport(const QByteArray &data, const std::optional<QString> &path, QString *error);
} // namespace PermissionDoctor
