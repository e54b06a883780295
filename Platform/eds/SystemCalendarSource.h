// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "eds/CalendarSource.h"

#include <QString>

#include <memory>

//! The module's file, beside the application: EdsCalendarSource, the only code linking libecal.
inline constexpr auto calendarModuleFile = "tavikly-calendar.so";
//! Its one entry point: a new EdsCalendarSource, owned by the caller.
inline constexpr auto makeCalendarSourceSymbol = "tavikMakeCalendarSource";
using MakeCalendarSource = CalendarSource *(*)();

/*!
 * \brief The desktop's calendars: an EdsCalendarSource from the calendar module in
 * \a moduleFolder (the application's folder when empty), loaded at the first call so that a
 * start never maps libecal and what it pulls in.
 *
 * When the module does not load, the source read gives no events and says why in its skipped
 * lines, as a calendar server that cannot be reached does.
 */
[[nodiscard]] std::unique_ptr<CalendarSource> makeSystemCalendarSource(const QString &moduleFolder = {});
