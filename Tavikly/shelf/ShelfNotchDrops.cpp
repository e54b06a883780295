// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfNotchDrops.h"

#include "ShelfManaging.h"

// Forwards the notch's drops to the shelf, which does the keeping and the sending. Only a
// reference is held, so the shelf must outlive this object.
ShelfNotchDrops::ShelfNotchDrops(ShelfManaging &shelf, QObject *parent)
    : NotchDropHandling(parent)
    , m_shelf(shelf)
{
}

bool ShelfNotchDrops::isNearbySharingAvailable() const
{
    return m_shelf.isNearbySharingAvailable();
}

void ShelfNotchDrops::keep(const QList<QUrl> &files)
{
    m_shelf.add(files);
}

void ShelfNotchDrops::sendNearby(const QList<QUrl> &files, Completion completion)
{
    m_shelf.sendViaAirDrop(files, std::move(completion));
}

#include "moc_ShelfNotchDrops.cpp"
