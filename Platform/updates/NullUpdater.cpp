// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/NullUpdater.h"

void NullUpdater::checkForUpdates()
{
    Q_EMIT checkFailed(QStringLiteral("This build of Tavikly has no update feed, so it cannot check for updates."));
}

QString NullUpdater::lastCheckTimeKey() const
{
    return QStringLiteral("updates.lastCheckTime.v1");
}

#include "moc_NullUpdater.cpp"
