// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eds/CalendarSource.h"

#include <chrono>

/*!
 * \brief The desktop's calendars through the Evolution Data Server (libecal 2.0): local ones,
 * those of online accounts and subscribed ones, whatever the server holds and has enabled.
 *
 * read() runs on a thread of the read's own with its own GLib context, where every call to the
 * server is asynchronous: the source registry, then every enabled calendar at once, opened and
 * asked for its events in the range, whose recurrences are expanded there only as far as the
 * first occurrences asked for. A step that takes longer than callTimeout is cancelled and its
 * calendar (for the registry: every calendar) skipped; a read whose every step went unanswered
 * says the server is unreachable. Abandoning a read cancels its calls and ends its loop, so its
 * thread ends too. Nothing stays open between reads.
 */
class EdsCalendarSource final : public CalendarSource
{
public:
    static constexpr std::chrono::milliseconds callTimeout{2000};

    EdsCalendarSource() = default;

    [[nodiscard]] std::unique_ptr<CalendarRead> read(const QDateTime &from, const QDateTime &to, int occurrencesPerEvent,
                                                     Finished finished) override;
    /*!
     * Opens the registry and each enabled calendar's view of all its events on a thread of its
     * own, which runs their signals; the views notify only changes, not what they hold already.
     * Destroying the watch stops the calls at once and leaves the thread to end alone.
     */
    [[nodiscard]] std::unique_ptr<CalendarWatch> watch(std::function<void()> changed) override;
};
