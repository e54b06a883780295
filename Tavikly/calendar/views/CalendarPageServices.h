// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class CalendarEventsReading;

/*!
 * \brief The notch's calendar page's services: the notch it is on, whether the refresh that
 * follows arriving on the page has finished, the events' refreshes the page wants, and the texts
 * of its launcher in the notch's header.
 *
 * The notch calls pageArrived() once it has settled on the page: the calendar permission is
 * read afresh, and the page has refreshed, once the calendar's read under way has ended, unless
 * the notch left it meanwhile. Coming to a page
 * or the notch opening starts again from "not refreshed". The events are read again whenever
 * access is found granted afresh, and when the notch, settled on the page, finds it granted.
 * The first opening after a start reads the events too, so the launcher has its event dot
 * without the page; the calendar's watch keeps them current from then on, and a start itself
 * reads nothing. Today is read again each time the notch opens or closes, so the launcher never
 * shows yesterday. Made once by the calendar's package over the notch's host. Main thread only.
 */
class CalendarPageServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar's package makes the calendar page's services.")

    Q_PROPERTY(NotchPageHost *host READ host CONSTANT)
    //! The refresh that follows arriving on the page has finished.
    Q_PROPERTY(bool detailHasRefreshed READ detailHasRefreshed WRITE setDetailHasRefreshed NOTIFY detailHasRefreshedChanged)
    //! The launcher's texts: today's short weekday in capitals and day of the month.
    Q_PROPERTY(QString weekdayText READ weekdayText NOTIFY launcherChanged)
    Q_PROPERTY(QString dayText READ dayText NOTIFY launcherChanged)
    //! The calendar has an event coming.
    Q_PROPERTY(bool hasNextEvent READ hasNextEvent NOTIFY launcherChanged)
    Q_PROPERTY(QString launcherAccessibilityLabel READ launcherAccessibilityLabel NOTIFY launcherChanged)

public:
    //! The permission the page stands behind: what its registration names and its model reads.
    static constexpr PermissionKind permission = PermissionKind::calendar;
    //! The page's name among the notch's pages.
    static QString pageId() { return QStringLiteral("calendar"); }

    //! Whether the calendar's launcher is in the notch's header (its module runs).
    using LauncherShown = std::function<bool()>;

    /*!
     * Over \a host (none: nothing is followed) and the \a calendar's events (none: only the
     * requests are told); \a launcherShown empty: the launcher always is.
     */
    CalendarPageServices(NotchPageHost *host, CalendarEventsReading *calendar, LauncherShown launcherShown = {},
                         QObject *parent = nullptr);

    /*!
     * "Open Calendar, " and \a today's weekday, month and day in \a locale, then
     * ", upcoming event available" when \a hasNextEvent.
     */
    [[nodiscard]] static QString launcherLabel(QDate today, bool hasNextEvent, const QLocale &locale);

    [[nodiscard]] NotchPageHost *host() const { return m_host; }
    [[nodiscard]] bool detailHasRefreshed() const { return m_detailHasRefreshed; }
    void setDetailHasRefreshed(bool refreshed);
    [[nodiscard]] QString weekdayText() const;
    [[nodiscard]] QString dayText() const;
    [[nodiscard]] bool hasNextEvent() const;
    [[nodiscard]] QString launcherAccessibilityLabel() const;

    //! The notch settled on the page.
    Q_INVOKABLE void pageArrived();

Q_SIGNALS:
    void detailHasRefreshedChanged();
    void launcherChanged();
    //! What the page asks of the calendar, as it asks it (the launcher's first read is not the page's).
    void eventsRefreshRequested();

private:
    void startAgain();
    void refreshEvents();

    QPointer<NotchPageHost> m_host;
    QPointer<CalendarEventsReading> m_calendar;
    LauncherShown m_launcherShown;
    bool m_detailHasRefreshed = false;
    //! Counts the fresh starts, so an arrival that one superseded writes nothing.
    int m_run = 0;
    //! The start whose arrival waits for the calendar's read to end.
    std::optional<int> m_arrivalWaits;
    //! The events were read since the start: the notch's opening need not read them.
    bool m_eventsRead = false;
};
