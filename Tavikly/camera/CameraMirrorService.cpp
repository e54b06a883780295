// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorService.h"

CameraMirrorService::CameraMirrorService(QObject *parent)
    : QObject(parent)
{
}

void CameraMirrorService::stop()
{
    // Capture never starts in this version, so there is nothing to stop.
}

#include "moc_CameraMirrorService.cpp"
