// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which program a process runs. A launcher starts its application by an absolute path fixed when
// it was built, so a launcher copied elsewhere still starts the build it came from: benchmarks
// that time two builds side by side check that the two started different programs.

#include <QFileInfo>
#include <QString>

//! The program \a pid runs (its /proc/PID/exe), or empty when it is gone.
inline QString programOf(qint64 pid)
{
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // Still the same program when its file was replaced while it ran.
    if (program.endsWith(QLatin1String(" (deleted)")))
        program.chop(10);
    return program;
}
