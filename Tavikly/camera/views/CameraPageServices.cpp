// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraPageServices.h"

#include "CameraMirroring.h"

// Turns the notch's page and permission events into starts and stops of the camera mirror.
// Granting this page starts it; leaving the page, a reset of the pages or a camera permission
// recorded as anything but granted stops it.
CameraPageServices::CameraPageServices(NotchPageHost *host, CameraMirroring *camera, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_camera(camera)
{
    if (!host)
        return;
    connect(host, &NotchPageHost::pageGranted, this, [this](const QString &id) {
        // The host reports grants for other pages too, so the id has to match.
        if (id == pageId())
            startMirror();
    });
    connect(host, &NotchPageHost::pageLeft, this, [this](const QString &id) {
        if (id == pageId())
            stopMirror();
    });
    connect(host, &NotchPageHost::pagesReset, this, &CameraPageServices::stopMirror);
    connect(host, &NotchPageHost::permissionRecorded, this, [this](PermissionKind kind, PermissionState state) {
        if (kind == permission && state != PermissionState::granted)
            stopMirror();
    });
}

void CameraPageServices::pageArrived()
{
    if (m_host)
        m_host->refreshPermission(permission);
}

void CameraPageServices::startMirror()
{
    if (m_camera)
        m_camera->start();
    // Emitted without a mirror as well, so the request can still be observed.
    Q_EMIT mirrorStartRequested();
}

void CameraPageServices::stopMirror()
{
    if (m_camera)
        m_camera->stop();
    Q_EMIT mirrorStopRequested();
}

#include "moc_CameraPageServices.cpp"
