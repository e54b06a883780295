// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPageServices.h"

#include "MediaControlling.h"
#include "NotchMediaProgress.h"

#include "scheduler/Scheduler.h"

// Answers the media page's questions about a snapshot it passes in, using the scheduler's clock
// for progress. Snapshots arrive as QVariant, and one that doesn't convert gives an empty result
// or -1. The scheduler is held by reference and must outlive this object, whereas the media
// pointer may be null.
MediaPageServices::MediaPageServices(MediaControlling *media, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_media(media)
    , m_scheduler(scheduler)
{
}

QString MediaPageServices::identityOf(const QVariant &snapshot) const
{
    return snapshot.canConvert<MediaSessionSnapshot>() ? snapshot.value<MediaSessionSnapshot>().identity().key() : QString();
}

QVariant MediaPageServices::progressNow(const QVariant &snapshot) const
{
    if (!snapshot.canConvert<MediaSessionSnapshot>())
        return {};
    const std::optional<NotchMediaProgress> row = NotchMediaProgress::at(snapshot.value<MediaSessionSnapshot>(), m_scheduler.now());
    return row ? QVariant::fromValue(*row) : QVariant();
}

int MediaPageServices::progressChangeDelay(const QVariant &snapshot, qreal barPixels) const
{
    if (!snapshot.canConvert<MediaSessionSnapshot>())
        return -1;
    const std::optional<Scheduler::Duration> delay
        = NotchMediaProgress::untilChange(snapshot.value<MediaSessionSnapshot>(), m_scheduler.now(), barPixels);
    // Rounds up so that a wait in whole milliseconds never ends before the change: 16.2 ms becomes
    // 17. Zero stays 0 and is distinct from -1, which means no change is due.
    return delay ? int(std::chrono::ceil<std::chrono::milliseconds>(*delay).count()) : -1;
}

#include "moc_MediaPageServices.cpp"
