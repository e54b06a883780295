// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionDoctor.h"

#include "InstallFingerprint.h"
#include "PermissionService.h"

#include "bundle/InstallIdentity.h"
#include "defaults/UserDefaults.h"
#include "files/UntrustedFile.h"

#include <QJsonDocument>

#include <cstdio>
#include <cstring>

// Splits the permission report into steps that share no state, so each can run without the others.
// One function spots the option in the raw arguments, a second takes the output path from the
// argument list, a third gathers the report from the service, the settings and the install's
// identity, and the last two turn it into bytes and write them. The optional path travels
// unchanged from parsing to writing, where its absence selects standard output.
bool PermissionDoctor::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--permission-doctor") == 0)
            return true;
    }
    return false;
}

std::optional<QString> PermissionDoctor::outputPath(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(option);
    // With the option at index 1 of three arguments, index 2 is the path. With only two arguments
    // there is nothing after it, and the report goes to standard output.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    const QString next = arguments.at(at + 1);
    // A following option is not taken for a file name, so a file whose name starts with a dash has
    // to be given as ./-name.
    if (next.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return next;
}

QJsonObject PermissionDoctor::makeReport(PermissionService &service, const UserDefaults &defaults, const InstallIdentity &identity)
{
    QJsonObject permissions;
    for (const PermissionKind kind : allCases<PermissionKind>()) {
        // state() may remove a kind's request mark once the permission is granted, so where the
        // service shares these defaults, the mark read below is what is left afterwards.
        const PermissionState state = service.state(kind);
        const bool canPrompt = service.canPrompt(kind);
        // The raw presence of the mark, whichever install left it.
        const bool marker = defaults.contains(InstallFingerprint::requestMarkKey(kind));
        permissions.insert(rawValue(kind), QJsonObject{{QStringLiteral("state"), rawValue(state)},
                                                       {QStringLiteral("canPrompt"), canPrompt},
                                                       {QStringLiteral("marker"), marker}});
    }
    const QString path = identity.bundlePath();
    return QJsonObject{{QStringLiteral("permissions"), permissions},
                       {QStringLiteral("bundleID"), identity.bundleIdentifier().value_or(QStringLiteral("unknown"))},
                       {QStringLiteral("bundlePath"), path},
                       {QStringLiteral("translocated"), InstallFingerprint::isTranslocatedPath(path)},
                       {QStringLiteral("installFingerprint"), InstallFingerprint::current(identity)}};
}

QByteArray PermissionDoctor::serialize(const QJsonObject &report)
{
    // QJsonObject keeps its keys sorted, so both levels come out in key order.
    QByteArray data = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (data.endsWith('\n'))
        data.chop(1);
    return data;
}

bool PermissionDoctor::writeReport(const QByteArray &data, const std::optional<QString> &path, QString *error)
{
    if (!path) {
        const QByteArray line = data + '\n';
        // Standard output is buffered, so a full disk or closed pipe may only show at the flush;
        // both results count before success is reported. The caller must pass a valid error
        // pointer, since failures write through it.
        if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) || std::fflush(stdout) != 0) {
            *error = QStringLiteral("cannot write the permission report to standard output");
            return false;
        }
        return true;
    }
    // A path the user names may be anything: a FIFO or a device is refused rather than waited on.
    QString reason;
    if (!UntrustedFile::writeNamedOutput(*path, data, &reason)) {
        *error = QStringLiteral("cannot write the permission report to %1: %2").arg(*path, reason);
        return false;
    }
    return true;
}
