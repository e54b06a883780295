// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarEventsReading.h"

CalendarEventsReading::~CalendarEventsReading() = default;

#include "moc_CalendarEventsReading.cpp"
