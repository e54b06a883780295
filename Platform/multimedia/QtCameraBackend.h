// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multimedia/CameraBackend.h"
#include "multimedia/CameraCapture.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

/*!
 * \brief The camera capture over Qt Multimedia (its GStreamer backend on Linux).
 *
 * The camera is QMediaDevices::defaultVideoInput() unless a device id is given (on Linux the
 * device node, such as "/dev/video2"); medium quality is the camera's format nearest 640×480.
 * The capture lives in the camera module (CameraCapture), loaded at the first configure(), so
 * that a start maps neither Qt Multimedia nor its backend; a module that does not load counts
 * as no camera, and the next configure() tries again. The Qt Multimedia objects belong to the
 * main thread; their pipeline runs on threads of its own, so no call here blocks on the device.
 */
class QtCameraBackend final : public CameraBackend, private CameraCapture::Listener
{
    Q_OBJECT

public:
    //! \a moduleFolder: where the camera module lies, the application's folder when empty.
    explicit QtCameraBackend(QByteArray deviceId = {}, QString moduleFolder = {}, QObject *parent = nullptr);
    ~QtCameraBackend() override;

    bool configure() override;
    void start() override;
    void stop() override;
    [[nodiscard]] bool isActive() const override;
    void setPreview(QObject *output) override;

private:
    void activeChanged(bool active) override { Q_EMIT CameraBackend::activeChanged(active); }
    void errorOccurred(const QString &reason) override { Q_EMIT CameraBackend::errorOccurred(reason); }

    QByteArray m_deviceId;
    QString m_moduleFolder;
    std::unique_ptr<CameraCapture> m_capture;
    QPointer<QObject> m_preview;
};
