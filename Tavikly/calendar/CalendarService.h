// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CalendarEventsReading.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "scheduler/Scheduler.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CalendarRead;
class CalendarSource;
class CalendarWatch;
struct CalendarReading;
struct CalendarSourceEvent;
class PermissionChecking;

/*!
 * \brief The upcoming calendar events for the notch: at most eight, earliest first, the next
 * event's title line and a status text.
 *
 * Starts with the opt-in status text, no next-event title and no events, and changes only when
 * refresh() is called. A refresh reads the calendar permission (never asks for it; unavailable
 * means no calendar server, which the status says), makes a new calendar source and starts
 * reading the next seven days, which ends on a later turn of the main thread: the main thread
 * never waits for the calendars. One read runs at a time: a refresh while one runs is one more
 * read after it, however many came. A read that has not ended after readTimeout is abandoned
 * and, as one that found the server silent, says "The calendar service is not running."; a
 * calendar the source skips is logged on "tavikly.calendar". Values are stored and notified
 * only when they change.
 *
 * While a refresh finds access granted, the service follows the calendars' changes through the
 * source's watch: a change reads the calendars again on a later turn of the main thread, one
 * read for a burst of changes; a refresh without access ends the following. Main thread only.
 */
class CalendarService : public CalendarEventsReading
{
    Q_OBJECT

public:
    using WallClock = std::function<QDateTime()>;
    using SourceFactory = std::function<std::unique_ptr<CalendarSource>()>;

    static inline const QString initialStatus =
        QStringLiteral("Calendar widgets are opt-in and require Calendar permission.");
    static inline const QString accessRequiredStatus = QStringLiteral("Calendar access is required to show upcoming events.");
    //! No calendar server to read: asking for access again would not help.
    static inline const QString notRunningStatus = QStringLiteral("The calendar service is not running.");
    static inline const QString noEventsStatus = QStringLiteral("No upcoming events");
    static constexpr int maximumEvents = 8;
    static constexpr int daysAhead = 7;
    //! Beyond the source's own limits for its steps (2 s each, the calendars side by side), with room to spare.
    static constexpr std::chrono::seconds readTimeout{6};

    /*!
     * \a makeSource makes the source each refresh reads; \a scheduler times the reads out;
     * \a now gives the current time (the system clock when empty).
     */
    CalendarService(PermissionChecking &permissions, Scheduler &scheduler, SourceFactory makeSource, WallClock now = {},
                    QObject *parent = nullptr);
    ~CalendarService() override;

    [[nodiscard]] QString status() const override { return m_status; }
    [[nodiscard]] std::optional<QString> nextEventTitle() const override { return m_nextEventTitle; }
    [[nodiscard]] QList<CalendarEventSummary> events() const override { return m_events; }
    [[nodiscard]] bool isReading() const override { return m_read != nullptr; }
    //! The source the last refresh read; null before the first.
    [[nodiscard]] const CalendarSource *store() const { return m_store.get(); }

    //! Re-reads the upcoming events; never fails, the outcome shows in the three values.
    void refresh() override;

    //! The summary of \a event: its id, or its title (or "Event") and its start seconds.
    [[nodiscard]] static CalendarEventSummary summary(const CalendarSourceEvent &event);

private:
    //! Follows the calendars' changes while \a granted, from \a source when none is followed yet.
    void follow(bool granted, CalendarSource *source);
    void startRead();
    //! What read number \a run found, unless a later one or an abandonment superseded it.
    void readEnded(quint64 run, const CalendarReading &reading);
    void readTimedOut(quint64 run);
    //! No read runs any longer; one more starts when a refresh asked for it meanwhile.
    void endRead();
    //! Tells of a change of isReading() since it was last told.
    void announceReading();
    void show(const CalendarReading &reading);
    void publish(const QString &status, const std::optional<QString> &nextEventTitle, const QList<CalendarEventSummary> &events);

    PermissionChecking &m_permissions;
    Scheduler &m_scheduler;
    SourceFactory m_makeSource;
    WallClock m_now;

    std::unique_ptr<CalendarSource> m_store;
    QString m_status = initialStatus;
    std::optional<QString> m_nextEventTitle;
    QList<CalendarEventSummary> m_events;
    //! The read under way, its number and its time-out; a refresh meanwhile sets readAgain.
    std::unique_ptr<CalendarRead> m_read;
    quint64 m_readRun = 0;
    Scheduler::Handle m_readTimeout;
    bool m_readAgain = false;
    bool m_announcedReading = false;
    //! A re-read for a change waits on the main thread; set from the watch's thread.
    std::atomic_bool m_changeWaits = false;
    //! After the flag: the watch, which may set it, ends first.
    std::unique_ptr<CalendarWatch> m_watch;
};
