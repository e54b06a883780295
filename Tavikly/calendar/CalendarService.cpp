// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarService.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcCalendar, "tavikly.calendar")
}

CalendarService::CalendarService(QObject *parent)
    : QObject(parent)
{
}

void CalendarService::refresh()
{
    qCInfo(lcCalendar) << "Calendar events are not read in this version; nothing refreshed.";
}

#include "moc_CalendarService.cpp"
