// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/CameraBackend.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class QCamera;
class QMediaCaptureSession;

/*!
 * \brief The camera capture over Qt Multimedia (its GStreamer backend on Linux).
 *
 * The camera is QMediaDevices::defaultVideoInput() unless a device id is given (on Linux the
 * device node, such as "/dev/video2"); medium quality is the camera's format nearest 640×480.
 * One QMediaCaptureSession, made at the first configure(), so that start-up never loads the
 * multimedia backend. The Qt Multimedia objects belong to the main thread; their pipeline runs on
 * threads of its own, so no call here blocks on the device.
 */
class QtCameraBackend final : public CameraBackend
{
    Q_OBJECT

public:
    explicit QtCameraBackend(QByteArray deviceId = {}, QObject *parent = nullptr);
    ~QtCameraBackend() override;

    bool configure() override;
    void start() override;
    void stop() override;
    [[nodiscard]] bool isActive() const override;
    void setPreview(QObject *output) override;

private:
    QByteArray m_deviceId;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_preview;
};
