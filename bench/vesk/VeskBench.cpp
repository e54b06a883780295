// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's benchmarks, one mode each; each mode's source says how it measures.
// Usage: tavik-vesk-bench [transitions] [options of the mode]  (inside scripts/test-session)
#include "VeskBenchModes.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VeskSurfacePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const QString mode = arguments.isEmpty() || arguments.first().startsWith(u'-') ? QStringLiteral("transitions")
                                                                                   : arguments.takeFirst();
    if (mode == QLatin1String("transitions"))
        return runTransitionsBench(arguments);
    std::fprintf(stderr, "tavik-vesk-bench: unknown mode %s\n", qPrintable(mode));
    return 2;
}
