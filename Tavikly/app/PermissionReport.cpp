// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionReport.h"

#include "PermissionDoctor.h"
#include "PermissionHelp.h"
#include "PermissionService.h"

#include "bundle/InstallIdentity.h"
#include "defaults/JsonFileDefaults.h"
#include "scheduler/QtScheduler.h"
#include "xcb/XcbDisplay.h"

#include <QCoreApplication>

#include <cstdio>

int PermissionReport::run(int argc, char **argv)
{
    // No window is ever made, so no display is needed: the X11 probes report the X11
    // permissions unavailable without one.
    QCoreApplication app(argc, argv);
    const std::optional<QString> path = PermissionDoctor::outputPath(QCoreApplication::arguments());

    // A report changes nothing: the settings are read as they are, never repaired or saved.
    JsonFileDefaults defaults(JsonFileDefaults::standardPath(), JsonFileDefaults::Access::readOnly);
    QtScheduler scheduler;
    const InstallIdentity &identity = InstallIdentity::running();
    PermissionService service(defaults, scheduler, PermissionHelp::systemCalls(defaults, XcbDisplay()), identity);

    const QByteArray data = PermissionDoctor::serialize(PermissionDoctor::makeReport(service, defaults, identity));
    QString error;
    if (!PermissionDoctor::writeReport(data, path, &error)) {
        std::fprintf(stderr, "tavikly: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
