// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

//! How the calendar's glyphs and titles write a day, wherever they show.
namespace CalendarDayTexts
{
//! \a locale's long date format without the year: weekday, month and day in its order.
[[nodiscard]] QString weekdayMonthDayFormat(const QLocale &locale);
//! \a day's short weekday name in \a locale, in capitals.
[[nodiscard]] QString weekdayShortText(QDate day, const QLocale &locale);
} // namespace CalendarDayTexts
