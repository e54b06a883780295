// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a process has spent of the CPU, read the same way by every benchmark that needs it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>

#include <unistd.h>

#include <chrono>
#include <optional>

//! The fields of /proc/PID/stat after the command name (the first is the state), or empty.
inline QList<QByteArray> statOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    // The command name may hold spaces and parentheses; it ends at the last ')'.
    return text.mid(text.lastIndexOf(')') + 2).trimmed().split(' ');
}

//! User and system CPU seconds \a pid has used, or nothing when it is gone.
inline std::optional<double> cpuSecondsOf(qint64 pid)
{
    const QList<QByteArray> fields = statOf(pid);
    if (fields.size() < 13)
        return std::nullopt;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

/*!
 * Waits until \a pid has used no CPU for \a quiet (its start has ended), at most \a deadline.
 * Answers false when it is gone or never came to rest.
 */
inline bool waitUntilQuiet(qint64 pid, std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                           std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    QElapsedTimer total;
    total.start();
    std::optional<double> last = cpuSecondsOf(pid);
    QElapsedTimer still;
    still.start();
    while (last && total.elapsed() < deadline.count()) {
        QThread::msleep(20);
        const std::optional<double> now = cpuSecondsOf(pid);
        if (!now)
            return false;
        if (*now != *last) {
            last = now;
            still.restart();
        } else if (still.elapsed() >= quiet.count()) {
            return true;
        }
    }
    return false;
}
