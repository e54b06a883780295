// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarEventsReading.h"

namespace
{
//! \a format without its seconds: each ':' or '.' that the seconds' letters follow (past ASCII
//! blanks), with them. Read by hand, so that no pattern engine is loaded for it.
QString withoutSeconds(const QString &format)
{
    QString kept;
    kept.reserve(format.size());
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u':' || format[i] == u'.') {
            qsizetype next = i + 1;
            while (next < format.size() && (format[next] == u' ' || (format[next] >= u'\t' && format[next] <= u'\r')))
                ++next;
            if (next < format.size() && format[next] == u's') {
                while (next < format.size() && format[next] == u's')
                    ++next;
                i = next;
                continue;
            }
        }
        kept += format[i++];
    }
    return kept;
}
} // namespace

CalendarEventsReading::~CalendarEventsReading() = default;

QString CalendarEventsReading::hourMinuteText(QTime time, const QLocale &locale)
{
    // Some locales' short form (the C locale's among them) has the seconds too.
    return locale.toString(time, withoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
}

#include "moc_CalendarEventsReading.cpp"
