// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessTree.h"

#include "../ProcessCpu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <thread>

namespace
{
// Fields of /proc/PID/stat as statOf() splits them (its first is field 3, the state).
constexpr qsizetype parentField = 1;
// An index here is the field's number in proc(5) minus 3: utime is field 14, so 11.
constexpr qsizetype utimeField = 11;
constexpr qsizetype stimeField = 12;
constexpr qsizetype cutimeField = 13;
constexpr qsizetype cstimeField = 14;
constexpr qsizetype startField = 19;

// With 100 clock ticks a second, 250 ticks are 2.5 s.
double ticksToSeconds(double ticks)
{
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// own is the process's user and system time in seconds; reaped is that of the children it has
// waited for, including what those had reaped themselves. A child's time thus moves from its own
// entry into its parent's reaped once it is waited for.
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
        // startField is the highest index used, so this one check covers the other fields too.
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
    // /proc names only each process's parent, so the links are turned round once here instead of
    // searching all entries for every process.
    QMultiHash<qint64, qint64> childrenByParent;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        childrenByParent.insert(it->parent, it.key());
    QList<qint64> found = childrenByParent.values(pid);
    // The list grows while it is walked, so size() is read anew each time and the loop ends once
    // no process found has further children. An index stays valid when append() reallocates; an
    // iterator would not.
    for (qsizetype i = 0; i < found.size(); ++i)
        found.append(childrenByParent.values(found[i]));
    return found;
}
} // namespace

// All figures come from one snapshot. The process's own time stays apart from that of its
// descendants, whose own time is summed in live and whose reaped time joins the root's in reaped.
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

// The start time goes into the key because the kernel reuses process ids: the same id with another
// start time is another process.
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
{
}

// Nothing means that no thread's list could be read; an empty list means that they were read and
// there are no children. look() relies on the difference to notice a kernel without these files.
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
            // The empty piece after the last space is no number and drops out here.
            const qint64 id = child.trimmed().toLongLong(&number);
            if (number)
                children.append(id);
        }
    }
    if (!readAny)
        return std::nullopt;
    return children;
}

// Adds the descendants alive now that were not there at construction to m_spawned. That is a set
// of keys, so a process seen in several looks counts once. False means the watched process is
// gone.
bool SpawnWatch::look()
{
    if (!keyOf(m_pid))
        return false;
    ++m_looks;
    QSet<ProcessKey> now;
    if (m_childFiles) {
        QList<qint64> queue{m_pid};
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const std::optional<QList<qint64>> children = childrenOf(queue[i]);
            if (!children) {
                // A kernel without the children files: every look scans the whole of /proc.
                if (i == 0 && QFile::exists(QStringLiteral("/proc/%1").arg(m_pid))) {
                    // The flag stays off for later looks, and it makes the repeated call take the
                    // other branch, so this recurses only once. The test for i == 0 keeps a
                    // descendant that ended from switching the method.
                    m_childFiles = false;
                    return look();
                }
                continue; // it ended while looked at
            }
            for (qint64 child : *children) {
                // A child may end between the listing and this read; without a start time it has
                // no key and is passed over.
                if (const std::optional<ProcessKey> key = keyOf(child)) {
                    now.insert(*key);
                    queue.append(child);
                }
            }
        }
    } else {
        now = descendantsOf(m_pid);
    }
    for (const ProcessKey &key : std::as_const(now)) {
        if (!m_first.contains(key))
            m_spawned.insert(key);
    }
    return true;
}

bool SpawnWatch::anyFirstEnded() const
{
    for (const ProcessKey &key : m_first) {
        // A process that is gone gives no key, and a reused id gives one with another start time;
        // both differ from the key kept.
        if (keyOf(key.pid) != std::optional(key))
            return true;
    }
    return false;
}

// Takes the tree's CPU time before and after the stretch and looks for new processes in between.
// With a stretch of 1000 ms and an interval of 250 ms it looks at 0, 250, 500 and 750 ms, and once
// more after the second reading. The interval must be above zero, or next would never reach the
// end.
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
        // Sleeping until a set time keeps the time a look takes from adding up over the stretch.
        std::this_thread::sleep_until(next);
        if (!watch.look())
            return std::nullopt;
    }
    std::this_thread::sleep_until(start + stretch);
    const std::optional<TreeCpu> after = treeCpuOf(pid);
    // The percentages divide by the time that really passed, since the sleeps and the second
    // snapshot can run past the stretch.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!after || !watch.look())
        return std::nullopt;
    IdleReading reading;
    reading.seconds = seconds;
    // 0.05 s of CPU over 10 s gives 0.5. The scale is one core, so several busy threads can exceed
    // 100.
    reading.ownPercent = (after->own - before->own) / seconds * 100;
    reading.childrenPercent = (after->children() - before->children()) / seconds * 100;
    reading.spawned = watch.spawned();
    // Reaped CPU that no ended descendant of the start accounts for came from a process spawned
    // and ended between two looks.
    reading.spawnedUnseen = reading.spawned == 0 && after->reaped > before->reaped && !watch.anyFirstEnded();
    reading.looks = watch.looks();
    return reading;
}
