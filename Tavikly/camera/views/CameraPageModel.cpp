// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraPageModel.h"

#include "CameraMirroring.h"
#include "CameraPageServices.h"

#include "multimedia/CameraBackend.h"

// Picks the camera page's content from the permission gate of its base class and the state of the
// published camera mirror. attach() finds the mirror and relays its signals; without a mirror the
// getters report not running, an empty status and no session, and start() does nothing.
CameraPageModel::CameraPageModel(QObject *parent)
    : NotchPermissionPageModel(CameraPageServices::permission, parent)
{
}

CameraPageModel::Content CameraPageModel::choose(bool beingRequested, std::optional<PermissionState> recorded, bool isRunning)
{
    switch (gate(beingRequested, recorded)) {
    case Gate::waiting:
        return Content::waiting;
    case Gate::accessStatus:
        return Content::accessStatus;
    case Gate::open:
        // Only an open gate lets the running state decide; the other two results hide it.
        break;
    }
    return isRunning ? Content::live : Content::unavailable;
}

bool CameraPageModel::isRunning() const
{
    return m_camera && m_camera->isRunning();
}

QString CameraPageModel::status() const
{
    return m_camera ? m_camera->status() : QString();
}

QObject *CameraPageModel::session() const
{
    return m_camera ? &m_camera->session() : nullptr;
}

void CameraPageModel::start()
{
    if (m_camera)
        m_camera->start();
}

QString CameraPageModel::openContent() const
{
    return isRunning() ? QStringLiteral("live") : QStringLiteral("unavailable");
}

void CameraPageModel::attach(NotchPageHost &)
{
    // Drops the connections of an earlier attach, since attaching twice to the same mirror would
    // otherwise relay each signal twice.
    if (m_camera)
        disconnect(m_camera, nullptr, this, nullptr);
    m_camera = published<CameraMirroring>();
    if (m_camera) {
        connect(m_camera, &CameraMirroring::isRunningChanged, this, &CameraPageModel::contentChanged);
        connect(m_camera, &CameraMirroring::statusChanged, this, &CameraPageModel::statusChanged);
    }
    // Sent even when no mirror was found, because the status may just have become empty.
    Q_EMIT statusChanged();
}

#include "moc_CameraPageModel.cpp"
