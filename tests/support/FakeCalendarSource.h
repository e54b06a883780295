// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eds/CalendarSource.h"

#include <QPair>

#include <functional>
#include <memory>

/*!
 * \brief Calendars a test fills: what every source made over them returns, whatever the range
 * (as a store may return events outside it), and a record of the sources made and the reads.
 *
 * A read ends within the call, as if the calendars answered at once, unless holdReads is set:
 * then it waits until the test calls finishHeldRead(), as a slow or stopped server's would.
 */
struct FakeCalendars {
    QList<CalendarSourceEvent> events;
    //! The calendars each read reports as skipped.
    QStringList skipped;
    //! Each read says the server did not answer.
    bool unreachable = false;
    int sourcesMade = 0;
    QList<QPair<QDateTime, QDateTime>> reads;
    //! The occurrences per event each read asked for.
    QList<int> occurrencesAsked;
    //! What the live watch calls on a change (as the watch's thread would); empty without one.
    std::function<void()> changed;
    int watchesMade = 0;

    bool holdReads = false;
    //! The reads held and neither finished nor abandoned, oldest first.
    QList<std::shared_ptr<CalendarSource::Finished>> heldReads;
    int readsAbandoned = 0;

    //! Ends the oldest held read with what the calendars hold now; false when none is held.
    bool finishHeldRead()
    {
        if (heldReads.isEmpty())
            return false;
        const std::shared_ptr<CalendarSource::Finished> finished = heldReads.takeFirst();
        (*finished)(reading());
        return true;
    }

    [[nodiscard]] CalendarReading reading() const { return CalendarReading{events, skipped, unreachable}; }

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

    [[nodiscard]] std::unique_ptr<CalendarRead> read(const QDateTime &from, const QDateTime &to, int occurrencesPerEvent,
                                                     Finished finished) override
    {
        m_calendars.reads.append({from, to});
        m_calendars.occurrencesAsked.append(occurrencesPerEvent);
        if (!m_calendars.holdReads) {
            finished(m_calendars.reading());
            return std::make_unique<CalendarRead>();
        }
        struct HeldRead final : CalendarRead {
            FakeCalendars &calendars;
            std::shared_ptr<Finished> finished;
            HeldRead(FakeCalendars &c, std::shared_ptr<Finished> f)
                : calendars(c)
                , finished(std::move(f))
            {
            }
            ~HeldRead() override
            {
                if (calendars.heldReads.removeOne(finished))
                    ++calendars.readsAbandoned;
            }
        };
        auto held = std::make_shared<Finished>(std::move(finished));
        m_calendars.heldReads.append(held);
        return std::make_unique<HeldRead>(m_calendars, held);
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
