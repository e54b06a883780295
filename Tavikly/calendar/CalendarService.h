// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CalendarEventsReading.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CalendarSource;
class CalendarWatch;
struct CalendarSourceEvent;
class PermissionChecking;

/*!
 * \brief The upcoming calendar events for the notch: at most eight, earliest first, the next
 * event's title line and a status text.
 *
 * Starts with the opt-in status text, no next-event title and no events, and changes only when
 * refresh() is called. A refresh reads the calendar permission (never asks for it; unavailable
 * means no calendar server, which the status says), makes a new
 * calendar source and reads the next seven days synchronously; each call the source makes is
 * bounded, and a calendar it skips is logged on "tavikly.calendar". Values are stored and
 * notified only when they change.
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

    /*!
     * \a makeSource makes the source each refresh reads; \a now gives the current time (the
     * system clock when empty).
     */
    CalendarService(PermissionChecking &permissions, SourceFactory makeSource, WallClock now = {}, QObject *parent = nullptr);
    ~CalendarService() override;

    [[nodiscard]] QString status() const override { return m_status; }
    [[nodiscard]] std::optional<QString> nextEventTitle() const override { return m_nextEventTitle; }
    [[nodiscard]] QList<CalendarEventSummary> events() const override { return m_events; }
    //! The source the last refresh read; null before the first.
    [[nodiscard]] const CalendarSource *store() const { return m_store.get(); }

    //! Re-reads the upcoming events; never fails, the outcome shows in the three values.
    void refresh() override;

    //! The summary of \a event: its id, or its title (or "Event") and its start seconds.
    [[nodiscard]] static CalendarEventSummary summary(const CalendarSourceEvent &event);

private:
    //! Follows the calendars' changes while \a granted, from \a source when none is followed yet.
    void follow(bool granted, CalendarSource *source);
    void publish(const QString &status, const std::optional<QString> &nextEventTitle, const QList<CalendarEventSummary> &events);

    PermissionChecking &m_permissions;
    SourceFactory m_makeSource;
    WallClock m_now;

    std::unique_ptr<CalendarSource> m_store;
    QString m_status = initialStatus;
    std::optional<QString> m_nextEventTitle;
    QList<CalendarEventSummary> m_events;
    //! A re-read for a change waits on the main thread; set from the watch's thread.
    std::atomic_bool m_changeWaits = false;
    //! After the flag: the watch, which may set it, ends first.
    std::unique_ptr<CalendarWatch> m_watch;
};
