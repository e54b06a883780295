// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPreviewService.h"

WindowPreviewService::WindowPreviewService(double cacheLifetime, int maximumConcurrentCaptures, QObject *parent)
    : QObject(parent)
    , m_cacheLifetime(cacheLifetime)
    , m_maximumConcurrentCaptures(maximumConcurrentCaptures)
{
}

#include "moc_WindowPreviewService.cpp"
