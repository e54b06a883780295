// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

/*!
 * \brief The one camera capture behind the camera mirror: the default camera at medium quality,
 * started and stopped on request and shown in a preview.
 *
 * Nothing here waits on the device: start() and stop() ask and return, and the device answers
 * later through activeChanged() or errorOccurred() (possibly already inside the call). Nothing
 * here asks for consent; the caller reads the permission first. Main thread only.
 * Implementations: QtCameraBackend (Qt Multimedia over GStreamer), FakeCameraBackend in tests.
 */
class CameraBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /*!
     * Sets the capture up with the default camera at medium quality, once: true when the
     * capture has its camera (at once when it already had one), false when there is no camera
     * or it could not be added, in which case the next call tries again.
     */
    virtual bool configure() = 0;
    //! Asks the configured camera to start; does nothing before configure() succeeded.
    virtual void start() = 0;
    //! Asks the camera to stop.
    virtual void stop() = 0;
    //! Whether the camera last reported itself running.
    [[nodiscard]] virtual bool isActive() const = 0;
    /*!
     * Shows the capture in \a output (a QML VideoOutput or a QVideoSink), or nowhere when null.
     * The output may come before the capture is set up; it is used from then on.
     */
    virtual void setPreview(QObject *output) = 0;

Q_SIGNALS:
    //! The camera started (true) or stopped (false), on request or by itself.
    void activeChanged(bool active);
    //! The camera failed; it is not running afterwards.
    void errorOccurred(const QString &reason);
};
