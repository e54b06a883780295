// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

/*!
 * \brief The end of one child-process run.
 *
 * The status is the exit code, 128 plus the signal for a child ended by a signal, and 127 when
 * the child could not be started (the reason is then the standard error). Output that is not
 * valid UTF-8 reads as "". A stream past its bound was read to its end and dropped: its text is
 * then "" and its overflow flag set, so a caller never takes a cut-off output for the whole.
 */
struct ProcessOutcome {
    int status = 127;
    QString standardOutput;
    QString standardError;
    //! The child did not end in time and was stopped.
    bool timedOut = false;
    bool standardOutputOverflowed = false;
    bool standardErrorOverflowed = false;

    bool operator==(const ProcessOutcome &) const = default;
};

/*!
 * \brief Runs a helper program to its end, or to its time-out, and hands back what it wrote.
 *
 * Blocks the calling thread for at most the time-out plus a short grace for the child to stop.
 * Implementations: PosixChildProcessRunner, FakeProcessRunner in the tests.
 */
class ChildProcessRunner
{
public:
    //! Most a run keeps of standard output and of standard error; the rest is read and dropped.
    static constexpr qsizetype standardOutputLimit = 8 * 1024 * 1024;
    static constexpr qsizetype standardErrorLimit = 64 * 1024;

    virtual ~ChildProcessRunner() = default;

    /*!
     * \brief Runs \a executable, an absolute path (never looked up in PATH), with \a arguments,
     * waiting at most \a timeout for it to end.
     */
    [[nodiscard]] virtual ProcessOutcome run(const QString &executable, const QStringList &arguments,
                                             std::chrono::milliseconds timeout) = 0;
};
