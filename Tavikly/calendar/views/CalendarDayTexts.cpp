// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarDayTexts.h"

#include <QRegularExpression>

QString CalendarDayTexts::weekdayMonthDayFormat(const QLocale &locale)
{
    // The year goes with what only it needs: at the end, the separator and any quoted word
    // around it ("dddd, MMMM d, yyyy", "dddd, d 'de' MMMM 'de' yyyy", "dddd, d MMMM yyyy 'г'.");
    // elsewhere, the text after it up to the next field ("yyyy年M月d日dddd").
    static const QRegularExpression trailingYear(QStringLiteral(R"(([\s,]*'[^']*')?[\s,]*y+([^dMy']|'[^']*')*$)"));
    static const QRegularExpression year(QStringLiteral(R"(\s*y+[^dMy']*)"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(trailingYear);
    format.replace(year, QStringLiteral(" "));
    return format.trimmed();
}

QString CalendarDayTexts::weekdayShortText(QDate day, const QLocale &locale)
{
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat).toUpper();
}
