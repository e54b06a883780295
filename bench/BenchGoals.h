// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

//! Each goal a benchmark measures, recorded for the one table `make bench` prints at its end.
//! A line goes to the file named by TAVIK_BENCH_GOALS (set by scripts/run-benchmarks); a
//! benchmark run on its own prints its lines and records nothing.
namespace BenchGoals {

//! \a goal says what is measured against what and the limit ("warm start ≤ bare + 300 ms");
//! \a measured is the figure the verdict was taken from ("1.42×", "+212 ms").
inline void record(const QString &goal, const QString &measured, bool met)
{
    const QString path = qEnvironmentVariable("TAVIK_BENCH_GOALS");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QString clean = goal;
    clean.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(&file) << clean << '\t' << measured << '\t' << (met ? "MET" : "MISSED") << '\n';
}

//! A ratio as the table shows it.
inline QString ratio(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("×");
}

} // namespace BenchGoals
