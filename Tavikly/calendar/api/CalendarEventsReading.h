// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CalendarEventSummary.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

/*!
 * \brief What other features may read of the upcoming calendar events: the status text, the
 * next event's title and the events, each with its notification, and a re-read on demand.
 *
 * The calendar package publishes its service under this type. Main thread only.
 */
class CalendarEventsReading : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    //! A read of the calendars is under way: the values may change when it ends.
    Q_PROPERTY(bool reading READ isReading NOTIFY readingChanged)

public:
    using QObject::QObject;
    ~CalendarEventsReading() override;

    [[nodiscard]] virtual QString status() const = 0;
    [[nodiscard]] virtual std::optional<QString> nextEventTitle() const = 0;
    [[nodiscard]] virtual QList<CalendarEventSummary> events() const = 0;
    [[nodiscard]] virtual bool isReading() const = 0;
    //! Re-reads the upcoming events; the outcome shows in the three values when the read ends.
    virtual void refresh() = 0;

    /*!
     * \a time's hour and minute in \a locale's short form: how an event's time is written
     * everywhere, also where the locale's short form has the seconds.
     */
    [[nodiscard]] static QString hourMinuteText(QTime time, const QLocale &locale);

Q_SIGNALS:
    void statusChanged();
    void nextEventTitleChanged();
    void eventsChanged();
    void readingChanged();
};
