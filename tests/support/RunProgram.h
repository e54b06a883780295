// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestTime.h"

#include <QProcess>
#include <QString>
#include <QStringList>

//! Runs \a program to its end with its output passed through: its exit code, or -1 when it
//! crashed, could not start or did not end within \a timeoutMs.
inline int runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(scaledTimeoutMs(timeoutMs)) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}
