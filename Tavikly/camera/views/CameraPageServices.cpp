// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraPageServices.h"

CameraPageServices::CameraPageServices(NotchPageHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

void CameraPageServices::pageArrived()
{
    if (m_host)
        m_host->refreshPermission(permission);
}

#include "moc_CameraPageServices.cpp"
