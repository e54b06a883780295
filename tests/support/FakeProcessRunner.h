// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "process/ChildProcessRunner.h"

#include <QList>

#include <functional>

/*!
 * \brief A process runner that starts nothing: it records each run and answers with the
 * outcome a test set, in turn, or through a function of the arguments.
 */
class FakeProcessRunner final : public ChildProcessRunner
{
public:
    struct Run {
        QString executable;
        QStringList arguments;
        std::chrono::milliseconds timeout{0};
    };

    [[nodiscard]] ProcessOutcome run(const QString &executable, const QStringList &arguments,
                                     std::chrono::milliseconds timeout) override
    {
        runs.append({executable, arguments, timeout});
        if (answer)
            return answer(arguments);
        if (!outcomes.isEmpty())
            return outcomes.takeFirst();
        return fallback;
    }

    //! Exit 0 with \a output.
    [[nodiscard]] static ProcessOutcome printing(const QString &output, int status = 0)
    {
        ProcessOutcome outcome;
        outcome.status = status;
        outcome.standardOutput = output;
        return outcome;
    }

    //! Every run, in order.
    QList<Run> runs;
    //! Answers in turn, before fallback.
    QList<ProcessOutcome> outcomes;
    ProcessOutcome fallback = printing(QStringLiteral("null"));
    //! When set, answers every run from its arguments instead.
    std::function<ProcessOutcome(const QStringList &arguments)> answer;
};
