// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QObject;

/*!
 * \brief The camera module's side of QtCameraBackend: the capture itself, over Qt Multimedia.
 *
 * Plain C++ across the module's edge, so that the module carries no copy of the layer's QObject
 * types; what happens to the device reaches the backend through its Listener. The calls mean
 * what CameraBackend's do.
 */
class CameraCapture
{
public:
    class Listener
    {
    public:
        virtual void activeChanged(bool active) = 0;
        virtual void errorOccurred(const QString &reason) = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~CameraCapture() = default;

    virtual bool configure() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    virtual void setPreview(QObject *output) = 0;
};

//! The module's file, beside the application.
inline constexpr auto cameraModuleFile = "tavikly-camera.so";
//! Its one entry point: a capture of \a deviceId (empty: the default camera) that reports to
//! \a listener, which outlives it.
inline constexpr auto makeCameraCaptureSymbol = "tavikMakeCameraCapture";
using MakeCameraCapture = CameraCapture *(*)(const QByteArray &deviceId, CameraCapture::Listener &listener);
