// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class CameraBackend;

/*!
 * \brief What other features may ask of the camera mirror: start it while its page wants it,
 * stop it when the page goes or consent is taken back, read whether it runs and its status, and
 * show its capture.
 *
 * The camera package publishes its service under this type. Main thread only.
 */
class CameraMirroring : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    using QObject::QObject;
    ~CameraMirroring() override;

    [[nodiscard]] virtual QString status() const = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;
    //! The capture, shared with the camera page's preview.
    [[nodiscard]] virtual CameraBackend &session() const = 0;
    //! Starts the camera when the camera permission is granted; never asks for it.
    Q_INVOKABLE virtual void start() = 0;
    //! Stops the camera, also one still starting.
    Q_INVOKABLE virtual void stop() = 0;

Q_SIGNALS:
    void statusChanged();
    void isRunningChanged();
};
