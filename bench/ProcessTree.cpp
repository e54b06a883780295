// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessTree.h"

#include "ProcessCpu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <thread>

namespace
{
// Fields of /proc/PID/stat as statOf() splits them (its first is field 3, the state).
constexpr qsizetype parentField = 1;
constexpr qsizetype utimeField = 11;
constexpr qsizetype stimeField = 12;
constexpr qsizetype cutimeField = 13;
constexpr qsizetype cstimeField = 14;
constexpr qsizetype startField = 19;

double ticksToSeconds(double ticks)
{
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Entry {
    qint64 parent = 0;
    qint64 startTicks = 0;
    double own = 0;
    double reaped = 0;
};

//! Every process in /proc now, by id.
QHash<qint64, Entry> snapshot()
{
    QHash<qint64, Entry> entries;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statOf(pid);
        if (fields.size() <= startField)
            continue; // gone since the listing
        entries.insert(pid, Entry{fields[parentField].toLongLong(), fields[startField].toLongLong(),
                                  ticksToSeconds(fields[utimeField].toDouble() + fields[stimeField].toDouble()),
                                  ticksToSeconds(fields[cutimeField].toDouble() + fields[cstimeField].toDouble())});
    }
    return entries;
}

//! The descendants of \a pid in \a entries, breadth first.
QList<qint64> descendantsIn(const QHash<qint64, Entry> &entries, qint64 pid)
{
    QMultiHash<qint64, qint64> childrenByParent;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        childrenByParent.insert(it->parent, it.key());
    QList<qint64> found = childrenByParent.values(pid);
    for (qsizetype i = 0; i < found.size(); ++i)
        found.append(childrenByParent.values(found[i]));
    return found;
}
} // namespace

std::optional<TreeCpu> treeCpuOf(qint64 pid)
{
    const QHash<qint64, Entry> entries = snapshot();
    const auto root = entries.constFind(pid);
    if (root == entries.cend())
        return std::nullopt;
    TreeCpu cpu{root->own, root->reaped, 0};
    for (qint64 descendant : descendantsIn(entries, pid)) {
        const Entry &entry = entries[descendant];
        cpu.live += entry.own;
        cpu.reaped += entry.reaped;
    }
    return cpu;
}

QSet<ProcessKey> descendantsOf(qint64 pid)
{
    const QHash<qint64, Entry> entries = snapshot();
    QSet<ProcessKey> keys;
    for (qint64 descendant : descendantsIn(entries, pid))
        keys.insert({descendant, entries[descendant].startTicks});
    return keys;
}

std::optional<ProcessKey> keyOf(qint64 pid)
{
    const QList<QByteArray> fields = statOf(pid);
    if (fields.size() <= startField)
        return std::nullopt;
    return ProcessKey{pid, fields[startField].toLongLong()};
}

SpawnWatch::SpawnWatch(qint64 pid)
    : m_pid(pid)
    , m_first(descendantsOf(pid))
    , m_lastPidFile(QStringLiteral("/proc/sys/kernel/ns_last_pid"))
{
}

std::optional<QList<qint64>> SpawnWatch::childrenOf(qint64 pid) const
{
    // Each thread lists the children it forked; the process's are the union over its threads.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (threads.isEmpty())
        return std::nullopt;
    QList<qint64> children;
    bool readAny = false;
    for (const QString &thread : threads) {
        QFile file(tasks + QLatin1Char('/') + thread + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        readAny = true;
        for (const QByteArray &child : file.readAll().split(' ')) {
            bool number = false;
            const qint64 id = child.trimmed().toLongLong(&number);
            if (number)
                children.append(id);
        }
    }
    if (!readAny)
        return std::nullopt;
    return children;
}

std::optional<qint64> SpawnWatch::lastPid()
{
    if (!m_lastPidFile.isOpen() && !m_lastPidFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    char text[32] = {};
    if (!m_lastPidFile.seek(0))
        return std::nullopt;
    const qint64 size = m_lastPidFile.read(text, sizeof text - 1);
    bool number = false;
    const qint64 pid = QByteArray(text, int(std::max<qint64>(size, 0))).trimmed().toLongLong(&number);
    return number ? std::optional(pid) : std::nullopt;
}

bool SpawnWatch::look()
{
    // No id handed out anywhere since the last look: nothing new under the watched process either,
    // and one read answers that, so looks can come every few milliseconds.
    const std::optional<qint64> last = lastPid();
    const bool quiet = last && m_lastPid && *last == *m_lastPid;
    m_lastPid = last;
    if (!quiet) {
        const std::optional<QSet<ProcessKey>> now = descendantsNow();
        if (!now)
            return false;
        for (const ProcessKey &key : *now) {
            if (!m_first.contains(key))
                m_spawned.insert(key);
        }
    }
    ++m_looks;
    return true;
}

std::optional<QSet<ProcessKey>> SpawnWatch::descendantsNow()
{
    if (!keyOf(m_pid))
        return std::nullopt;
    if (!m_childFiles)
        return descendantsOf(m_pid);
    QSet<ProcessKey> now;
    QList<qint64> queue{m_pid};
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const std::optional<QList<qint64>> children = childrenOf(queue[i]);
        if (!children) {
            if (i > 0)
                continue; // it ended while looked at
            if (!keyOf(m_pid))
                return std::nullopt;
            // A kernel without the children files: every walk scans the whole of /proc.
            m_childFiles = false;
            return descendantsOf(m_pid);
        }
        for (qint64 child : *children) {
            if (const std::optional<ProcessKey> key = keyOf(child)) {
                now.insert(*key);
                queue.append(child);
            }
        }
    }
    return now;
}

bool SpawnWatch::anyFirstEnded() const
{
    for (const ProcessKey &key : m_first) {
        if (keyOf(key.pid) != std::optional(key))
            return true;
    }
    return false;
}

std::optional<IdleReading> readIdle(qint64 pid, std::chrono::milliseconds stretch, std::chrono::milliseconds interval)
{
    SpawnWatch watch(pid);
    const std::optional<TreeCpu> before = treeCpuOf(pid);
    if (!before)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start; next - start < stretch; next += interval) {
        std::this_thread::sleep_until(next);
        if (!watch.look())
            return std::nullopt;
    }
    std::this_thread::sleep_until(start + stretch);
    const std::optional<TreeCpu> after = treeCpuOf(pid);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!after || !watch.look())
        return std::nullopt;
    IdleReading reading;
    reading.seconds = seconds;
    reading.ownPercent = (after->own - before->own) / seconds * 100;
    reading.childrenPercent = (after->children() - before->children()) / seconds * 100;
    reading.spawned = watch.spawned();
    // Reaped CPU that no ended descendant of the start accounts for came from a process spawned
    // and ended between two looks.
    reading.spawnedUnseen = reading.spawned == 0 && after->reaped > before->reaped && !watch.anyFirstEnded();
    reading.looks = watch.looks();
    return reading;
}
