// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/PosixChildProcessRunner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
using Clock = std::chrono::steady_clock;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ProcessOutcome launchFailure(const QString &reason)
{
    ProcessOutcome outcome;
    outcome.status = 127;
    outcome.standardError = reason;
    return outcome;
}

// One pipe from the child, read as data arrives and kept up to its bound.
struct Stream {
    int fd = -1;
    qsizetype limit = 0;
    QByteArray bytes;
    bool overflowed = false;

    [[nodiscard]] bool isOpen() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Reads what is there now; closes the stream at its end.
    void drain()
    {
        std::array<char, 64 * 1024> chunk{};
        while (fd >= 0) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got > 0) {
                const qsizetype room = std::max<qsizetype>(0, limit - bytes.size());
                bytes.append(chunk.data(), std::min<qsizetype>(room, got));
                overflowed = overflowed || got > room;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            close();
        }
    }
    [[nodiscard]] QString text() const
    {
        if (overflowed)
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString decoded = decoder.decode(bytes);
        return decoder.hasError() ? QString() : decoded;
    }
};

class Child
{
public:
    Child(pid_t pid, Stream &out, Stream &err)
        : m_pid(pid)
        , m_out(out)
        , m_err(err)
    {
        // Without a pidfd (kernels before 5.3) the end is looked for on each short wake-up.
        m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    }
    ~Child()
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    [[nodiscard]] bool hasEnded() const { return m_ended; }
    [[nodiscard]] int status() const { return m_status; }

    /*!
     * Drains both pipes until the child has ended and both pipes are closed, or \a deadline;
     * with \a untilEnd, only until the child has ended.
     */
    void pump(Clock::time_point deadline, bool untilEnd)
    {
        for (;;) {
            reapIfEnded();
            if (m_ended && (untilEnd || (!m_out.isOpen() && !m_err.isOpen())))
                return;
            const auto now = Clock::now();
            if (now >= deadline)
                return;
            std::array<pollfd, 3> fds{};
            nfds_t count = 0;
            for (Stream *stream : {&m_out, &m_err}) {
                if (stream->isOpen())
                    fds[count++] = {stream->fd, POLLIN, 0};
            }
            if (!m_ended && m_pidfd >= 0)
                fds[count++] = {m_pidfd, POLLIN, 0};
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            if (!m_ended && m_pidfd < 0)
                wait = std::min(wait, std::chrono::milliseconds(10));
            if (::poll(fds.data(), count, int(wait.count())) < 0 && errno != EINTR)
                return;
            m_out.drain();
            m_err.drain();
        }
    }

    void signalGroup(int signal) const { ::kill(-m_pid, signal); }

    //! Waits for the child's end; only after SIGKILL, which it cannot refuse.
    void reap()
    {
        while (!m_ended) {
            int status = 0;
            const pid_t got = ::waitpid(m_pid, &status, 0);
            if (got == m_pid)
                record(status);
            else if (got < 0 && errno != EINTR)
                m_ended = true;
        }
    }

private:
    void reapIfEnded()
    {
        if (m_ended)
            return;
        int status = 0;
        pid_t got;
        do
            got = ::waitpid(m_pid, &status, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == m_pid)
            record(status);
        else if (got < 0)
            m_ended = true; // reaped elsewhere; nothing more to learn
    }
    void record(int status)
    {
        m_ended = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
    }

    pid_t m_pid;
    int m_pidfd = -1;
    Stream &m_out;
    Stream &m_err;
    bool m_ended = false;
    int m_status = 255;
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};
} // namespace

ProcessOutcome PosixChildProcessRunner::run(const QString &executable, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    if (!QDir::isAbsolutePath(executable))
        return launchFailure(QStringLiteral("%1 is not an absolute path").arg(executable));

    const QByteArray path = QFile::encodeName(executable);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    if (::pipe2(outPipe.data(), O_CLOEXEC) != 0)
        return launchFailure(errorText(errno));
    if (::pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return launchFailure(errorText(error));
    }

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], STDERR_FILENO);
    // Whatever we opened without close-on-exec stays ours.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // A group of its own, so a time-out stops whatever it started too; our signal mask and
    // ignored signals are not its business.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    Stream out{outPipe[0], standardOutputLimit, {}, false};
    Stream err{errPipe[0], standardErrorLimit, {}, false};
    if (spawned != 0) {
        out.close();
        err.close();
        return launchFailure(errorText(spawned));
    }
    for (const Stream *stream : {&out, &err})
        ::fcntl(stream->fd, F_SETFL, ::fcntl(stream->fd, F_GETFL) | O_NONBLOCK);

    ProcessOutcome outcome;
    {
        Child child(pid, out, err);
        child.pump(Clock::now() + timeout, false);
        if (!child.hasEnded()) {
            outcome.timedOut = true;
            child.signalGroup(SIGTERM);
            child.pump(Clock::now() + terminationGrace, true);
            if (!child.hasEnded()) {
                child.signalGroup(SIGKILL);
                child.reap();
            }
        }
        // Something the child started may still hold a pipe open: the group goes with the child.
        if (out.isOpen() || err.isOpen())
            child.signalGroup(SIGKILL);
        outcome.status = child.status();
    }
    out.drain();
    err.drain();
    out.close();
    err.close();
    outcome.standardOutput = out.text();
    outcome.standardError = err.text();
    outcome.standardOutputOverflowed = out.overflowed;
    outcome.standardErrorOverflowed = err.overflowed;
    return outcome;
}
