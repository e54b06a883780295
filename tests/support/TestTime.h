// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <chrono>
#include <limits>

#ifndef TAVIK_TEST_TIME_SCALE
#define TAVIK_TEST_TIME_SCALE 1
#endif

/*!
 * How many times longer than written a test waits on an event: 1, or more in the sanitized build,
 * whose code runs several times slower. Only the time-out grows; a wait still ends on its event.
 */
inline constexpr int testTimeScale = TAVIK_TEST_TIME_SCALE;

//! \a timeout as this build waits it.
constexpr std::chrono::milliseconds scaledTimeout(std::chrono::milliseconds timeout)
{
    return timeout * testTimeScale;
}

//! \a timeoutMs as this build waits it, for Qt's waits counted in milliseconds.
constexpr int scaledTimeoutMs(int timeoutMs)
{
    return timeoutMs * testTimeScale;
}

/*!
 * \a limitMs, a bound on how long the main thread may go without running its loop, as this build
 * checks it: none in the sanitized build, whose pace says nothing of the application's (every
 * allocation there unwinds its whole stack); the plain build and the benchmarks check the pace.
 */
constexpr qint64 paceLimitMs(qint64 limitMs)
{
    return testTimeScale == 1 ? limitMs : std::numeric_limits<qint64>::max();
}
