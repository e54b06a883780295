// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPermissionPageModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QVariantList>

#include <functional>

class CalendarEventsReading;
struct CalendarEventSummary;

/*!
 * \brief The notch's calendar page: what it shows and the texts it shows.
 *
 * Behind the calendar permission (NotchPermissionPageModel), the page shows "events" (the first
 * listedEvents events) or "empty" once the refresh that follows arriving on the page has
 * finished (detailHasRefreshed), and "loading" before. Dates and times are written in the
 * locale; today is read from the wall clock each time the notch opens, closes or changes page.
 * Main thread only.
 */
class CalendarPageModel : public NotchPermissionPageModel
{
    Q_OBJECT
    QML_ELEMENT

    //! The refresh that follows arriving on the page has finished (the open notch's page state).
    Q_PROPERTY(bool detailHasRefreshed READ detailHasRefreshed WRITE setDetailHasRefreshed NOTIFY contentChanged)
    //! The events listed: maps with "id", "title" and "timeText".
    Q_PROPERTY(QVariantList events READ events NOTIFY eventsChanged)
    //! The calendar service's one-line status.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    //! Today with its weekday and month names, as the list's header writes it.
    Q_PROPERTY(QString todayTitle READ todayTitle NOTIFY todayChanged)
    //! Today's weekday, abbreviated, in capitals.
    Q_PROPERTY(QString weekdayText READ weekdayText NOTIFY todayChanged)
    Q_PROPERTY(QString dayText READ dayText NOTIFY todayChanged)
    //! An event is coming: the badge's dot is blue.
    Q_PROPERTY(bool hasNextEvent READ hasNextEvent NOTIFY hasNextEventChanged)

public:
    using WallClock = std::function<QDateTime()>;
    enum class Content { waiting, accessStatus, events, empty, loading };

    static constexpr int listedEvents = 4;

    explicit CalendarPageModel(QObject *parent = nullptr);

    [[nodiscard]] static Content choose(bool beingRequested, std::optional<PermissionState> recorded, bool hasRefreshed,
                                        bool hasEvents);
    //! "All day", or the start's hour and minute in \a locale's short form, in local time.
    [[nodiscard]] static QString timeText(const CalendarEventSummary &event, const QLocale &locale);
    [[nodiscard]] static QString dateTitle(QDate day, const QLocale &locale);

    //! Today comes from \a clock (the system's when empty).
    void setWallClock(WallClock clock);
    void setLocale(const QLocale &locale);

    [[nodiscard]] bool detailHasRefreshed() const { return m_detailHasRefreshed; }
    void setDetailHasRefreshed(bool refreshed);
    [[nodiscard]] QVariantList events() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString todayTitle() const { return dateTitle(today(), m_locale); }
    [[nodiscard]] QString weekdayText() const;
    [[nodiscard]] QString dayText() const { return m_locale.toString(today().day()); }
    [[nodiscard]] bool hasNextEvent() const;

Q_SIGNALS:
    void eventsChanged();
    void statusChanged();
    void todayChanged();
    void hasNextEventChanged();

protected:
    [[nodiscard]] QString openContent() const override;
    void attach(NotchPageHost &host) override;

private:
    [[nodiscard]] QDate today() const;
    [[nodiscard]] bool hasEvents() const;

    QPointer<CalendarEventsReading> m_calendar;
    WallClock m_wallClock;
    QLocale m_locale;
    bool m_detailHasRefreshed = false;
};
