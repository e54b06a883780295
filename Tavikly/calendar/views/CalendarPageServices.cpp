// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPageServices.h"

namespace
{
const QString calendarPage = QStringLiteral("calendar");
}

CalendarPageServices::CalendarPageServices(NotchPageHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    if (!host)
        return;
    connect(host, &NotchPageHost::currentPageChanged, this, &CalendarPageServices::startAgain);
    connect(host, &NotchPageHost::presentationChanged, this, [this] {
        if (m_host->isOpen())
            startAgain();
    });
}

void CalendarPageServices::pageArrived()
{
    if (!m_host)
        return;
    const int run = m_run;
    m_host->refreshPermission(permission);
    if (run == m_run && m_host->currentPageId() == calendarPage)
        setDetailHasRefreshed(true);
}

void CalendarPageServices::startAgain()
{
    ++m_run;
    setDetailHasRefreshed(false);
}

void CalendarPageServices::setDetailHasRefreshed(bool refreshed)
{
    if (m_detailHasRefreshed == refreshed)
        return;
    m_detailHasRefreshed = refreshed;
    Q_EMIT detailHasRefreshedChanged();
}

#include "moc_CalendarPageServices.cpp"
