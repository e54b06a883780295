// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

//! One upcoming calendar event as the calendar service reports it; identified by id, never stored.
struct CalendarEventSummary {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QDateTime startDate MEMBER startDate CONSTANT)
    Q_PROPERTY(QDateTime endDate MEMBER endDate CONSTANT)
    Q_PROPERTY(bool isAllDay MEMBER isAllDay CONSTANT)

public:
    QString id;
    QString title;
    //! Both in UTC.
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;

    bool operator==(const CalendarEventSummary &) const = default;
};

Q_DECLARE_METATYPE(CalendarEventSummary)
