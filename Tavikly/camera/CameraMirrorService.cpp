// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorService.h"

#include "PermissionChecking.h"
#include "multimedia/CameraBackend.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcCamera, "tavikly.camera")
}

CameraMirrorService::CameraMirrorService(CameraBackend &session, PermissionChecking &permissions, Scheduler &scheduler, QObject *parent)
    : CameraMirroring(parent)
    , m_session(session)
    , m_permissions(permissions)
    , m_scheduler(scheduler)
    , m_status(restingStatus())
{
    connect(&m_session, &CameraBackend::activeChanged, this, &CameraMirrorService::deviceActiveChanged);
    connect(&m_session, &CameraBackend::errorOccurred, this, [this](const QString &reason) {
        qCWarning(lcCamera) << "The camera failed:" << reason;
        deviceFailed();
    });
}

CameraMirrorService::~CameraMirrorService()
{
    m_startTimeout.cancel();
}

void CameraMirrorService::start()
{
    const std::uint64_t generation = ++m_generation;
    const PermissionState access = m_permissions.state(PermissionKind::camera);
    if (access != PermissionState::granted) {
        // Consent withdrawn while the camera runs: it goes off; otherwise nothing is touched.
        switchOff();
        // The permission layer reads a missing camera device as unavailable: granting would not help.
        setStatus(access == PermissionState::unavailable ? noCameraStatus : accessRequiredStatus);
        return;
    }
    if (!configureSession()) {
        m_wantsCamera = false;
        setRunning(false);
        return;
    }
    m_wantsCamera = true;
    if (m_session.isActive()) {
        cancelWait();
        setRunning(true);
        setStatus(activeStatus);
        return;
    }
    // A start already waiting for the camera answers for this one too.
    if (m_waitingStart)
        return;
    m_waitingStart = generation;
    m_startTimeout = m_scheduler.after(startTimeout, [this, generation] {
        if (m_waitingStart == generation) {
            qCWarning(lcCamera) << "The camera did not start within" << startTimeout.count() << "s";
            settleStart(false);
        }
    });
    m_session.start();
}

void CameraMirrorService::stop()
{
    ++m_generation;
    switchOff();
    setStatus(restingStatus());
}

QString CameraMirrorService::restingStatus() const
{
    // The permission layer reads a missing camera device as unavailable; a camera that is not
    // there is never "ready", in the settings or anywhere else.
    return m_permissions.state(PermissionKind::camera) == PermissionState::unavailable ? noCameraStatus : initialStatus;
}

void CameraMirrorService::switchOff()
{
    m_wantsCamera = false;
    const bool deviceBusy = m_waitingStart.has_value() || m_session.isActive();
    cancelWait();
    setRunning(false);
    if (deviceBusy)
        m_session.stop();
}

void CameraMirrorService::setPreview(QObject *videoOutput)
{
    m_session.setPreview(videoOutput);
}

bool CameraMirrorService::configureSession()
{
    if (m_isConfigured)
        return true;
    if (!m_session.configure()) {
        setStatus(noCameraStatus);
        return false;
    }
    m_isConfigured = true;
    Q_EMIT isConfiguredChanged();
    return true;
}

void CameraMirrorService::settleStart(bool running)
{
    cancelWait();
    if (!running) {
        // A camera that answers after all must not stay on unseen.
        m_wantsCamera = false;
        m_session.stop();
    }
    setRunning(running);
    setStatus(running ? activeStatus : couldNotStartStatus);
}

void CameraMirrorService::cancelWait()
{
    m_waitingStart.reset();
    m_startTimeout.cancel();
}

void CameraMirrorService::deviceActiveChanged(bool active)
{
    if (active) {
        if (m_waitingStart) {
            settleStart(true);
        } else if (!m_wantsCamera) {
            // A start that completes after a newer stop: the later request decides.
            m_session.stop();
            setRunning(false);
        }
        return;
    }
    // Going inactive while a start waits is the echo of an earlier stop; the start still waits.
    if (!m_waitingStart && m_isRunning) {
        setRunning(false);
        setStatus(couldNotStartStatus);
    }
}

void CameraMirrorService::deviceFailed()
{
    if (m_waitingStart) {
        settleStart(false);
    } else if (m_isRunning) {
        setRunning(false);
        setStatus(couldNotStartStatus);
    }
}

void CameraMirrorService::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void CameraMirrorService::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

#include "moc_CameraMirrorService.cpp"
