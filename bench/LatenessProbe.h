// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long the main loop was held, measured the same way by every benchmark that reports it.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

//! The worst lateness of a 1 ms main-thread timer between start() and stop(), in milliseconds.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, double(m_ticks.nsecsElapsed()) / 1e6 - 1.0);
            m_ticks.restart();
        });
    }
    void start()
    {
        m_worst = 0;
        m_ticks.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        // The wait since the last tick counts too: a stall that lasts to the end is a stall.
        return std::max(m_worst, double(m_ticks.nsecsElapsed()) / 1e6 - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_ticks;
    double m_worst = 0;
};
