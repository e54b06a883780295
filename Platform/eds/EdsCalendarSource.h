// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eds/CalendarSource.h"

#include <chrono>

/*!
 * \brief The desktop's calendars through the Evolution Data Server (libecal 2.0): local ones,
 * those of online accounts and subscribed ones, whatever the server holds and has enabled.
 *
 * read() opens the source registry, then each enabled calendar, and expands its events'
 * recurrences in the range. Each call to the server runs on a thread of its own and is waited
 * for at most callTimeout; one that takes longer is cancelled and left to end alone, and its
 * calendar (or, for the registry, the whole read) is skipped. Nothing stays open between reads.
 */
class EdsCalendarSource final : public CalendarSource
{
public:
    static constexpr std::chrono::milliseconds callTimeout{2000};

    EdsCalendarSource() = default;

    [[nodiscard]] CalendarReading read(const QDateTime &from, const QDateTime &to) override;
    /*!
     * Opens the registry and each enabled calendar's view of all its events on a thread of its
     * own, which runs their signals; the views notify only changes, not what they hold already.
     * Destroying the watch stops the calls at once and leaves the thread to end alone.
     */
    [[nodiscard]] std::unique_ptr<CalendarWatch> watch(std::function<void()> changed) override;
};
