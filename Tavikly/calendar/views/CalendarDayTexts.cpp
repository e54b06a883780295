// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarDayTexts.h"

#include <algorithm>
#include <vector>

namespace
{
// The locales' formats space their fields with ASCII blanks.
bool isBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isSeparator(QChar c)
{
    return isBlank(c) || c == u',';
}

bool isField(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y';
}

//! \a format less its year at the end: the year's letters, the separators and any quoted word
//! before them, and whatever follows them that names no day or month.
QString withoutTrailingYear(const QString &format)
{
    const qsizetype n = format.size();
    // fieldFree[i]: from i to the end there are only quoted words and letters that are no field.
    std::vector<bool> fieldFree(size_t(n) + 1, false);
    fieldFree[size_t(n)] = true;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (format[i] == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            fieldFree[size_t(i)] = close >= 0 && fieldFree[size_t(close) + 1];
        } else {
            fieldFree[size_t(i)] = !isField(format[i]) && fieldFree[size_t(i) + 1];
        }
    }
    qsizetype cut = n;
    for (qsizetype end = 1; end <= n; ++end) {
        if (format[end - 1] != u'y' || (end < n && format[end] == u'y') || !fieldFree[size_t(end)])
            continue;
        qsizetype start = end - 1;
        while (start > 0 && format[start - 1] == u'y')
            --start;
        while (start > 0 && isSeparator(format[start - 1]))
            --start;
        if (start > 1 && format[start - 1] == u'\'') {
            const qsizetype open = format.lastIndexOf(u'\'', start - 2);
            if (open >= 0) {
                start = open;
                while (start > 0 && isSeparator(format[start - 1]))
                    --start;
            }
        }
        cut = std::min(cut, start);
    }
    return format.left(cut);
}

//! \a format with each year's letters, the blanks before them and the text and quoted words after
//! them up to the next field, made one space.
QString withYearsSpaced(const QString &format)
{
    QString spaced;
    spaced.reserve(format.size());
    qsizetype i = 0;
    while (i < format.size()) {
        // A quoted word is text, whatever letters it holds.
        if (format[i] == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            spaced += QStringView(format).sliced(i, end - i);
            i = end;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && isBlank(format[j]))
            ++j;
        if (j == format.size() || format[j] != u'y') {
            spaced += format[i++];
            continue;
        }
        while (j < format.size() && format[j] == u'y')
            ++j;
        while (j < format.size() && !isField(format[j])) {
            if (format[j] == u'\'') {
                const qsizetype close = format.indexOf(u'\'', j + 1);
                if (close < 0)
                    break;
                j = close;
            }
            ++j;
        }
        spaced += u' ';
        i = j;
    }
    return spaced;
}
} // namespace

QString CalendarDayTexts::weekdayMonthDayFormat(const QLocale &locale)
{
    // The year goes with what only it needs: at the end, the separator and any quoted word
    // around it ("dddd, MMMM d, yyyy", "dddd, d 'de' MMMM 'de' yyyy", "dddd, d MMMM yyyy 'г'.");
    // elsewhere, the text and quoted words after it up to the next field ("yyyy年M月d日dddd",
    // "dddd, yyyy. 'gada' d. MMMM"). Read by hand: patterns would load and compile a regular
    // expression engine, and keep it, for two short texts.
    return withYearsSpaced(withoutTrailingYear(locale.dateFormat(QLocale::LongFormat))).trimmed();
}

QString CalendarDayTexts::weekdayShortText(QDate day, const QLocale &locale)
{
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat).toUpper();
}
