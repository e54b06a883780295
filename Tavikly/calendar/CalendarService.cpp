// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarService.h"

#include "PermissionChecking.h"
#include "eds/CalendarSource.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <charconv>

namespace
{
Q_LOGGING_CATEGORY(lcCalendar, "tavikly.calendar")

const QString untitled = QStringLiteral("Event");

/*!
 * Seconds since 1970 in the shortest decimal form that reads back as the same number, never
 * with an exponent; a whole number ends in ".0" (1700000000 gives "1700000000.0").
 */
QString secondsText(const QDateTime &time)
{
    const double seconds = static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(seconds, 'f', 3);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

CalendarService::CalendarService(PermissionChecking &permissions, Scheduler &scheduler, SourceFactory makeSource, WallClock now,
                                 QObject *parent)
    : CalendarEventsReading(parent)
    , m_permissions(permissions)
    , m_scheduler(scheduler)
    , m_makeSource(std::move(makeSource))
    , m_now(now ? std::move(now) : WallClock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

CalendarService::~CalendarService()
{
    // The read first: it never calls back once gone.
    m_read.reset();
    m_readTimeout.cancel();
}

CalendarEventSummary CalendarService::summary(const CalendarSourceEvent &event)
{
    const QString title = event.title.value_or(untitled);
    const QString id = event.id ? *event.id : title + QLatin1Char('-') + secondsText(event.start);
    return CalendarEventSummary{id, title, event.start.toUTC(), event.end.toUTC(), event.isAllDay};
}

void CalendarService::refresh()
{
    const PermissionState access = m_permissions.state(PermissionKind::calendar);
    if (access == PermissionState::granted && m_read) {
        // Read again once the read under way ends: a burst of refreshes costs one more read.
        m_readAgain = true;
        return;
    }
    // A new source for each look, as the other desktop made a new event store.
    m_store = m_makeSource ? m_makeSource() : nullptr;
    follow(access == PermissionState::granted, m_store.get());
    if (access != PermissionState::granted) {
        m_readAgain = false;
        if (m_read) {
            ++m_readRun;
            endRead();
        }
        publish(access == PermissionState::unavailable ? notRunningStatus : accessRequiredStatus, std::nullopt, {});
        return;
    }
    if (!m_store) {
        show({});
        return;
    }
    startRead();
}

void CalendarService::startRead()
{
    const quint64 run = ++m_readRun;
    const QDateTime now = m_now().toUTC();
    // Seven days on the calendar: the same wall-clock time a week on, across a clock change.
    QDateTime end = now.toLocalTime().addDays(daysAhead).toUTC();
    if (!end.isValid())
        end = now;
    QPointer<CalendarService> self(this);
    std::unique_ptr<CalendarRead> read = m_store->read(now, end, maximumEvents, [this, run, self](CalendarReading reading) {
        if (QThread::currentThread() == thread()) {
            if (self)
                readEnded(run, reading);
            return;
        }
        // The read's own thread: the service lives as long as the read can call.
        QMetaObject::invokeMethod(this, [this, run, reading = std::move(reading)] { readEnded(run, reading); }, Qt::QueuedConnection);
    });
    // A read that ended within the call has been shown already.
    if (run != m_readRun || !read)
        return;
    m_read = std::move(read);
    m_readTimeout = m_scheduler.after(readTimeout, [this, run] { readTimedOut(run); });
    announceReading();
}

void CalendarService::readEnded(quint64 run, const CalendarReading &reading)
{
    if (run != m_readRun)
        return;
    ++m_readRun;
    show(reading);
    endRead();
}

void CalendarService::readTimedOut(quint64 run)
{
    if (run != m_readRun)
        return;
    ++m_readRun;
    qCWarning(lcCalendar).noquote() << "Calendars: the calendar server did not answer within" << readTimeout.count() << "s; the read is abandoned";
    publish(notRunningStatus, std::nullopt, {});
    endRead();
}

void CalendarService::endRead()
{
    m_readTimeout.cancel();
    m_read.reset();
    if (m_readAgain) {
        m_readAgain = false;
        refresh();
    }
    announceReading();
}

void CalendarService::announceReading()
{
    // Once for a read ending and the next starting at once: the reading goes on.
    if (isReading() == m_announcedReading)
        return;
    m_announcedReading = isReading();
    Q_EMIT readingChanged();
}

void CalendarService::show(const CalendarReading &reading)
{
    const QDateTime now = m_now().toUTC();
    for (const QString &skipped : reading.skipped)
        qCWarning(lcCalendar).noquote() << "Calendar skipped:" << skipped;
    if (reading.unreachable) {
        publish(notRunningStatus, std::nullopt, {});
        return;
    }

    QList<CalendarSourceEvent> kept;
    for (const CalendarSourceEvent &event : reading.events) {
        // An all-day event the source returns after its day has ended does not count as upcoming.
        if (!event.isAllDay || event.end >= now)
            kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CalendarSourceEvent &a, const CalendarSourceEvent &b) { return a.start < b.start; });

    QList<CalendarEventSummary> events;
    for (qsizetype i = 0; i < std::min<qsizetype>(kept.size(), maximumEvents); ++i)
        events.append(summary(kept.at(i)));
    std::optional<QString> next;
    if (!kept.isEmpty()) {
        const CalendarSourceEvent &first = kept.first();
        next = first.title.value_or(untitled) + QStringLiteral(" · ")
            + hourMinuteText(first.start.toLocalTime().time(), QLocale());
    }
    publish(next.value_or(noEventsStatus), next, events);
}

void CalendarService::follow(bool granted, CalendarSource *source)
{
    if (!granted) {
        m_watch.reset();
        return;
    }
    if (m_watch || !source)
        return;
    m_watch = source->watch([this] {
        // Called on the watch's thread; a burst of changes costs one read.
        if (!m_changeWaits.exchange(true)) {
            QMetaObject::invokeMethod(this, [this] {
                m_changeWaits = false;
                refresh();
            }, Qt::QueuedConnection);
        }
    });
}

void CalendarService::publish(const QString &status, const std::optional<QString> &nextEventTitle, const QList<CalendarEventSummary> &events)
{
    if (m_events != events) {
        m_events = events;
        Q_EMIT eventsChanged();
    }
    if (m_nextEventTitle != nextEventTitle) {
        m_nextEventTitle = nextEventTitle;
        Q_EMIT nextEventTitleChanged();
    }
    if (m_status != status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
}

#include "moc_CalendarService.cpp"
