// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPageModel.h"

#include "CalendarDayTexts.h"
#include "CalendarEventSummary.h"
#include "CalendarEventsReading.h"
#include "CalendarPageServices.h"

// Turns the published calendar's events, the arrival state and today's date into the values the
// notch's calendar page binds to. attach() finds the calendar and forwards its change signals; the
// getters then work their results out afresh on each read, so no copy of the events has to be kept
// in step. Without a calendar the event getters give empty or false values.
CalendarPageModel::CalendarPageModel(QObject *parent)
    : NotchPermissionPageModel(CalendarPageServices::permission, parent)
{
}

CalendarPageModel::Content CalendarPageModel::choose(bool beingRequested, std::optional<PermissionState> recorded,
                                                     bool hasRefreshed, bool hasEvents)
{
    // The permission gate comes first: until it is open, neither the refresh nor the events count.
    switch (gate(beingRequested, recorded)) {
    case Gate::waiting:
        return Content::waiting;
    case Gate::accessStatus:
        return Content::accessStatus;
    case Gate::open:
        break;
    }
    // Loading wins over events already held: hasRefreshed false with hasEvents true still gives
    // loading.
    if (!hasRefreshed)
        return Content::loading;
    return hasEvents ? Content::events : Content::empty;
}

QString CalendarPageModel::timeText(const CalendarEventSummary &event, const QLocale &locale)
{
    if (event.isAllDay)
        return QStringLiteral("All day");
    // Converted to local time before the time is taken: a start at 22:30 UTC reads as 00:30 where
    // local time is two hours ahead.
    return CalendarEventsReading::hourMinuteText(event.startDate.toLocalTime().time(), locale);
}

QString CalendarPageModel::dateTitle(QDate day, const QLocale &locale)
{
    return locale.toString(day, CalendarDayTexts::weekdayMonthDayFormat(locale));
}

QString CalendarPageModel::weekdayText() const
{
    return CalendarDayTexts::weekdayShortText(today(), m_locale);
}

void CalendarPageModel::setWallClock(WallClock clock)
{
    m_wallClock = std::move(clock);
    Q_EMIT todayChanged();
}

void CalendarPageModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    Q_EMIT todayChanged();
    // The rows hold times written in the locale, so they have to be read again along with today's
    // texts.
    Q_EMIT eventsChanged();
}

void CalendarPageModel::setDetailHasRefreshed(bool refreshed)
{
    if (m_detailHasRefreshed == refreshed)
        return;
    m_detailHasRefreshed = refreshed;
    Q_EMIT contentChanged();
}

QVariantList CalendarPageModel::events() const
{
    QVariantList rows;
    if (!m_calendar)
        return rows;
    const QList<CalendarEventSummary> events = m_calendar->events();
    // mid() stops at the end of the list: two events give two rows, six give the first four.
    for (const CalendarEventSummary &event : events.mid(0, listedEvents)) {
        rows << QVariantMap{{QStringLiteral("id"), event.id},
                            {QStringLiteral("title"), event.title},
                            {QStringLiteral("timeText"), timeText(event, m_locale)}};
    }
    return rows;
}

QString CalendarPageModel::status() const
{
    return m_calendar ? m_calendar->status() : QString();
}

bool CalendarPageModel::hasNextEvent() const
{
    return m_calendar && m_calendar->nextEventTitle().has_value();
}

QString CalendarPageModel::openContent() const
{
    // Only events and empty have their own names here; whatever else choose() returns is told as
    // loading.
    switch (choose(false, std::nullopt, m_detailHasRefreshed, hasEvents())) {
    case Content::events:
        return QStringLiteral("events");
    case Content::empty:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("loading");
    }
}

void CalendarPageModel::attach(NotchPageHost &host)
{
    // Attaching again to the same calendar would otherwise connect its signals a second time.
    if (m_calendar)
        disconnect(m_calendar, nullptr, this, nullptr);
    m_calendar = published<CalendarEventsReading>();
    if (m_calendar) {
        connect(m_calendar, &CalendarEventsReading::eventsChanged, this, &CalendarPageModel::eventsChanged);
        // The list becoming empty or filled switches between two contents, so the content has to
        // be chosen again too.
        connect(m_calendar, &CalendarEventsReading::eventsChanged, this, &CalendarPageModel::contentChanged);
        connect(m_calendar, &CalendarEventsReading::statusChanged, this, &CalendarPageModel::statusChanged);
        connect(m_calendar, &CalendarEventsReading::nextEventTitleChanged, this, &CalendarPageModel::hasNextEventChanged);
    }
    // Today is read again whenever the notch opens, closes or changes page.
    connect(&host, &NotchPageHost::presentationChanged, this, &CalendarPageModel::todayChanged);
    connect(&host, &NotchPageHost::currentPageChanged, this, &CalendarPageModel::todayChanged);
    Q_EMIT eventsChanged();
    Q_EMIT statusChanged();
    Q_EMIT hasNextEventChanged();
    Q_EMIT todayChanged();
}

QDate CalendarPageModel::today() const
{
    // Made local before the date is taken, so a clock that answers in UTC still gives the local
    // day.
    return (m_wallClock ? m_wallClock() : QDateTime::currentDateTime()).toLocalTime().date();
}

bool CalendarPageModel::hasEvents() const
{
    return m_calendar && !m_calendar->events().isEmpty();
}

#include "moc_CalendarPageModel.cpp"
