// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a process holds in memory, read the same way by every benchmark that reports it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

struct Memory {
    double rssMiB = 0;
    double pssMiB = 0;
};

//! Resident and proportional set sizes of \a pid (/proc/PID/smaps_rollup), or nothing when it is gone.
inline std::optional<Memory> memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Memory memory;
    bool rss = false;
    bool pss = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Rss:") {
            memory.rssMiB = fields[1].toDouble() / 1024;
            rss = true;
        } else if (fields[0] == "Pss:") {
            memory.pssMiB = fields[1].toDouble() / 1024;
            pss = true;
        }
    }
    return rss && pss ? std::optional(memory) : std::nullopt;
}
