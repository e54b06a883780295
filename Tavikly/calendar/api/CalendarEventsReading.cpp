// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarEventsReading.h"

#include <QRegularExpression>

CalendarEventsReading::~CalendarEventsReading() = default;

QString CalendarEventsReading::hourMinuteText(QTime time, const QLocale &locale)
{
    // Some locales' short form (the C locale's among them) has the seconds too.
    static const QRegularExpression seconds(QStringLiteral(R"([:.]\s*s+)"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(time, format);
}

#include "moc_CalendarEventsReading.cpp"
