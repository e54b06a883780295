// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPageServices.h"

#include "CalendarDayTexts.h"
#include "CalendarEventsReading.h"

// Follows the notch and the calendar to tell the page when the refresh after its arrival is done,
// and supplies the header launcher's texts. Opening the notch or changing page starts a new run;
// pageArrived() then marks the page refreshed at once, or notes the run and leaves the rest to the
// calendar's readingChanged. Comparing run numbers drops arrivals from earlier runs.
CalendarPageServices::CalendarPageServices(NotchPageHost *host, CalendarEventsReading *calendar, LauncherShown launcherShown,
                                           QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_calendar(calendar)
    , m_launcherShown(std::move(launcherShown))
{
    if (calendar) {
        connect(calendar, &CalendarEventsReading::nextEventTitleChanged, this, &CalendarPageServices::launcherChanged);
        // Finishes an arrival that came during a read. If m_arrivalWaits is 3 and m_run has moved
        // on to 4, the end of the read changes nothing; an empty m_arrivalWaits matches no run.
        connect(calendar, &CalendarEventsReading::readingChanged, this, [this] {
            if (m_arrivalWaits == m_run && !m_calendar->isReading() && m_host && m_host->currentPageId() == pageId())
                setDetailHasRefreshed(true);
        });
    }
    if (!host)
        return;
    connect(host, &NotchPageHost::currentPageChanged, this, &CalendarPageServices::startAgain);
    connect(host, &NotchPageHost::presentationChanged, this, [this] {
        Q_EMIT launcherChanged();
        if (!m_host->isOpen())
            return;
        startAgain();
        // The header's launcher shows its event dot from the first opening after a start; from
        // then on the calendar's own change signals keep it current.
        if (!m_eventsRead && m_calendar && (!m_launcherShown || m_launcherShown())) {
            // Set before the call, so a presentation change raised during refresh() does not ask a
            // second time.
            m_eventsRead = true;
            m_calendar->refresh();
        }
    });
    connect(host, &NotchPageHost::permissionGranted, this, [this](PermissionKind kind) {
        if (kind == permission)
            refreshEvents();
    });
    connect(host, &NotchPageHost::pageGranted, this, [this](const QString &id) {
        if (id == pageId())
            refreshEvents();
    });
}

void CalendarPageServices::pageArrived()
{
    if (!m_host)
        return;
    const int run = m_run;
    // A grant signalled during this call reaches refreshEvents() first, so isReading() below can
    // already tell of the read it began.
    m_host->refreshPermission(permission);
    if (run != m_run || m_host->currentPageId() != pageId())
        return;
    // The events come later when a read is under way: the page shows them, not the old ones.
    if (m_calendar && m_calendar->isReading())
        m_arrivalWaits = run;
    else
        setDetailHasRefreshed(true);
}

void CalendarPageServices::startAgain()
{
    // m_arrivalWaits need not be cleared: it holds an older number, which no longer equals m_run.
    ++m_run;
    setDetailHasRefreshed(false);
}

void CalendarPageServices::refreshEvents()
{
    // Counts as the first read, so a later opening does not ask for its own.
    m_eventsRead = true;
    if (m_calendar)
        m_calendar->refresh();
    Q_EMIT eventsRefreshRequested();
}

void CalendarPageServices::setDetailHasRefreshed(bool refreshed)
{
    if (m_detailHasRefreshed == refreshed)
        return;
    m_detailHasRefreshed = refreshed;
    Q_EMIT detailHasRefreshedChanged();
}

QString CalendarPageServices::weekdayText() const
{
    return CalendarDayTexts::weekdayShortText(QDate::currentDate(), QLocale());
}

QString CalendarPageServices::dayText() const
{
    return QLocale().toString(QDate::currentDate().day());
}

bool CalendarPageServices::hasNextEvent() const
{
    return m_calendar && m_calendar->nextEventTitle().has_value();
}

QString CalendarPageServices::launcherAccessibilityLabel() const
{
    return launcherLabel(QDate::currentDate(), hasNextEvent(), QLocale());
}

QString CalendarPageServices::launcherLabel(QDate today, bool hasNextEvent, const QLocale &locale)
{
    // With the long format "dddd, MMMM d, yyyy" the year is dropped, giving for example "Open
    // Calendar, Monday, March 3".
    QString label = QStringLiteral("Open Calendar, ") + locale.toString(today, CalendarDayTexts::weekdayMonthDayFormat(locale));
    if (hasNextEvent)
        label += QStringLiteral(", upcoming event available");
    return label;
}

#include "moc_CalendarPageServices.cpp"
