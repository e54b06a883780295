// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "process/ChildProcessRunner.h"

/*!
 * \brief Child processes through posix_spawn.
 *
 * The child runs in a process group of its own with standard input from /dev/null and no
 * descriptor of ours but its two pipes, so it never holds the store's or the keyring's files.
 * Both pipes are drained while waiting, so a large output cannot stall the child. At the
 * deadline the group gets SIGTERM, then after a 0.2 s grace SIGKILL, and is always reaped.
 */
class PosixChildProcessRunner final : public ChildProcessRunner
{
public:
    //! How long a child asked to stop has before it is killed.
    static constexpr std::chrono::milliseconds terminationGrace{200};

    [[nodiscard]] ProcessOutcome run(const QString &executable, const QStringList &arguments,
                                     std::chrono::milliseconds timeout) override;
};
