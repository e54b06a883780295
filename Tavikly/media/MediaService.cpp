// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaService.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcMedia, "tavikly.media")
}

MediaService::MediaService(EnhancedDetectionProvider enhancedDetectionEnabled, QObject *parent)
    : QObject(parent)
    , m_enhancedDetectionEnabled(std::move(enhancedDetectionEnabled))
{
}

void MediaService::refresh()
{
    qCInfo(lcMedia) << "Now playing is not read in this version; nothing refreshed.";
}

#include "moc_MediaService.cpp"
