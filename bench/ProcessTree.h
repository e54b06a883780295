// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a process and everything it starts cost at rest, seen from outside through /proc: the CPU
// of the process, of the children it has reaped and of its descendants still running, and the
// processes it spawns over a stretch. A helper that runs a few milliseconds per start never shows
// in the process's own utime and stime; it shows here.

#include <QFile>
#include <QList>
#include <QSet>

#include <chrono>
#include <optional>

//! One process, told apart from a later one that reuses its id by its start time.
struct ProcessKey {
    qint64 pid = 0;
    qint64 startTicks = 0;
    friend bool operator==(const ProcessKey &, const ProcessKey &) = default;
};

inline size_t qHash(const ProcessKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.pid, key.startTicks);
}

//! CPU seconds of a process tree at one instant.
struct TreeCpu {
    double own = 0; //!< the process's own utime + stime
    double reaped = 0; //!< cutime + cstime of the process and of its live descendants: children that ended and were reaped
    double live = 0; //!< utime + stime of its descendants still there (running or not yet reaped)

    [[nodiscard]] double children() const { return reaped + live; }
    [[nodiscard]] double total() const { return own + reaped + live; }
};

/*!
 * The CPU \a pid and its descendants have used (the descendants found by their parent ids in
 * /proc/\*\/stat), or nothing when \a pid is gone. A descendant that has ended counts once its
 * parent reaps it, in the parent's cutime and cstime; until then (running or a zombie) its own.
 */
[[nodiscard]] std::optional<TreeCpu> treeCpuOf(qint64 pid);

//! Every descendant of \a pid, by parent ids in /proc/\*\/stat.
[[nodiscard]] QSet<ProcessKey> descendantsOf(qint64 pid);

//! The key of \a pid as it runs now, or nothing when it is gone.
[[nodiscard]] std::optional<ProcessKey> keyOf(qint64 pid);

/*!
 * Watches the processes \a pid spawns: the descendants present at start are known, and every
 * look() adds those it sees now through /proc/PID/task/\*\/children (walked down the tree). A look
 * walks only when the last process id handed out (/proc/sys/kernel/ns_last_pid) has moved, so it
 * mostly costs one read and looks can come every few milliseconds. A process that starts and ends
 * between two looks is not seen; spawned() is a lower bound, made exact by looking often.
 */
class SpawnWatch
{
public:
    explicit SpawnWatch(qint64 pid);

    //! Looks once; false when the watched process is gone.
    bool look();

    [[nodiscard]] int looks() const { return m_looks; }
    //! Processes seen under the watched one that were not there when the watch began.
    [[nodiscard]] int spawned() const { return int(m_spawned.size()); }
    //! Whether one of the descendants present at start has ended (its reaping is no spawn).
    [[nodiscard]] bool anyFirstEnded() const;

private:
    [[nodiscard]] std::optional<QList<qint64>> childrenOf(qint64 pid) const;
    [[nodiscard]] std::optional<qint64> lastPid();
    //! Every descendant of the watched process now; nothing when it is gone.
    [[nodiscard]] std::optional<QSet<ProcessKey>> descendantsNow();

    qint64 m_pid;
    QSet<ProcessKey> m_first;
    QSet<ProcessKey> m_spawned;
    QFile m_lastPidFile;
    std::optional<qint64> m_lastPid;
    int m_looks = 0;
    bool m_childFiles = true;
};

//! What a process tree did over one idle stretch.
struct IdleReading {
    double seconds = 0;
    double ownPercent = 0; //!< of one core
    double childrenPercent = 0; //!< of one core
    int spawned = 0; //!< processes seen spawned
    bool spawnedUnseen = false; //!< children's CPU rose with none seen: at least one ended between looks
    int looks = 0;

    [[nodiscard]] double percent() const { return ownPercent + childrenPercent; }
};

/*!
 * Reads \a pid's tree over \a stretch, looking for spawned processes every \a interval; nothing
 * when \a pid ended or could not be read.
 */
[[nodiscard]] std::optional<IdleReading> readIdle(qint64 pid, std::chrono::milliseconds stretch, std::chrono::milliseconds interval);
