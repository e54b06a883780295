// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayPageServices.h"

#include "ShelfManaging.h"

#include <QMetaMethod>

TrayPageServices::TrayPageServices(ShelfManaging *shelf, Scheduler &scheduler, QObject *host)
    : QObject(host)
    , m_shelf(shelf)
    , m_scheduler(scheduler)
    , m_host(host)
{
    if (!host)
        return;
    // The host's property, as a binding in the page would read it: the shelf knows no notch.
    const int index = host->metaObject()->indexOfProperty("highlightedDropTarget");
    if (index < 0)
        return;
    m_highlight = host->metaObject()->property(index);
    if (m_highlight.hasNotifySignal())
        connect(host, m_highlight.notifySignal(), this, QMetaMethod::fromSignal(&TrayPageServices::highlightedDropTargetChanged));
}

QString TrayPageServices::highlightedDropTarget() const
{
    return m_host && m_highlight.isValid() ? m_highlight.read(m_host).toString() : QString();
}

void TrayPageServices::pageArrived()
{
    if (m_shelf)
        m_shelf->pruneMissingItems();
}

#include "moc_TrayPageServices.cpp"
