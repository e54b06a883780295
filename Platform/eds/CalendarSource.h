// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

//! One occurrence of an event as the desktop's calendars hold it; recurrences come expanded.
struct CalendarSourceEvent {
    //! The event's UID; occurrences of one recurring event share it.
    std::optional<QString> id;
    std::optional<QString> title;
    QDateTime start;
    //! For an all-day event, the day after its last day (exclusive), at midnight local time.
    QDateTime end;
    bool isAllDay = false;

    bool operator==(const CalendarSourceEvent &) const = default;
};

//! What one read of the calendars gave: the events, and a line for each calendar left out.
struct CalendarReading {
    //! In the source's order: calendar by calendar, each in the order it gave them.
    QList<CalendarSourceEvent> events;
    //! Why a calendar was skipped ("Personal: timed out after 2 s"), for the caller's log.
    QStringList skipped;
    //! The calendar server did not answer at all: no calendar could be read.
    bool unreachable = false;
};

//! One read under way; destroying it abandons the read. See CalendarSource::read().
class CalendarRead
{
public:
    virtual ~CalendarRead() = default;
};

//! Follows the calendars' changes for as long as it lives; see CalendarSource::watch().
class CalendarWatch
{
public:
    virtual ~CalendarWatch() = default;
};

/*!
 * \brief The events of every enabled calendar of the desktop, read only.
 *
 * One object stands for one look at the calendars, as an event store did; make a new one for
 * a fresh look. Making one connects to nothing; read() does, and never waits for the calendars
 * on the caller's thread. Nothing here asks for consent: the caller reads the permission first.
 * Main thread only. Implementations: EdsCalendarSource (the Evolution Data Server),
 * FakeCalendarSource in tests.
 */
class CalendarSource
{
public:
    virtual ~CalendarSource() = default;

    using Finished = std::function<void(CalendarReading)>;

    /*!
     * Starts reading the occurrences that overlap [\a from, \a to) in every enabled calendar,
     * at most the first \a occurrencesPerEvent of each event (a rule repeating every second
     * costs no more than the page shows). \a finished is called once with what was read, on a
     * thread of the read's own or within this call; never after the returned read is destroyed,
     * which abandons it at once, its calls cancelled, without waiting on the calendars. The read
     * outlives this source.
     */
    [[nodiscard]] virtual std::unique_ptr<CalendarRead> read(const QDateTime &from, const QDateTime &to, int occurrencesPerEvent,
                                                             Finished finished) = 0;

    /*!
     * Calls \a changed, on a thread of the watch's own, whenever an event of an enabled calendar
     * is added, changed or removed, or a calendar comes, goes or is switched on or off, until the
     * watch is destroyed; never after its destructor has returned. It outlives this source. Null
     * where the source cannot follow changes.
     */
    [[nodiscard]] virtual std::unique_ptr<CalendarWatch> watch(std::function<void()> changed)
    {
        Q_UNUSED(changed);
        return nullptr;
    }
};
