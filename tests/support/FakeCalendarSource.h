// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eds/CalendarSource.h"

#include <QPair>

#include <functional>
#include <memory>

/*!
 * \brief Calendars a test fills: what every source made over them returns, whatever the range
 * (as a store may return events outside it), and a record of the sources made and the reads.
 */
struct FakeCalendars {
    QList<CalendarSourceEvent> events;
    //! The calendars each read reports as skipped.
    QStringList skipped;
    int sourcesMade = 0;
    QList<QPair<QDateTime, QDateTime>> reads;
    //! What the live watch calls on a change (as the watch's thread would); empty without one.
    std::function<void()> changed;
    int watchesMade = 0;

    //! Makes a new source over these calendars at each call.
    [[nodiscard]] std::function<std::unique_ptr<CalendarSource>()> factory();
};

class FakeCalendarSource final : public CalendarSource
{
public:
    explicit FakeCalendarSource(FakeCalendars &calendars)
        : m_calendars(calendars)
    {
        ++m_calendars.sourcesMade;
    }

    [[nodiscard]] CalendarReading read(const QDateTime &from, const QDateTime &to) override
    {
        m_calendars.reads.append({from, to});
        return CalendarReading{m_calendars.events, m_calendars.skipped};
    }

    [[nodiscard]] std::unique_ptr<CalendarWatch> watch(std::function<void()> changed) override
    {
        struct Watch final : CalendarWatch {
            FakeCalendars &calendars;
            explicit Watch(FakeCalendars &c)
                : calendars(c)
            {
            }
            ~Watch() override { calendars.changed = nullptr; }
        };
        ++m_calendars.watchesMade;
        m_calendars.changed = std::move(changed);
        return std::make_unique<Watch>(m_calendars);
    }

private:
    FakeCalendars &m_calendars;
};

inline std::function<std::unique_ptr<CalendarSource>()> FakeCalendars::factory()
{
    return [this]() -> std::unique_ptr<CalendarSource> { return std::make_unique<FakeCalendarSource>(*this); };
}
