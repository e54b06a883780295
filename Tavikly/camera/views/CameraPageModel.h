// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPermissionPageModel.h"

#include <QPointer>

class CameraMirroring;

/*!
 * \brief The notch's camera page: what it shows, the camera service's state and its start.
 *
 * Behind the camera permission (NotchPermissionPageModel), the page shows "live" (the mirror)
 * while the camera runs and "unavailable" (the service's status with ways out) otherwise.
 * Main thread only.
 */
class CameraPageModel : public NotchPermissionPageModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isRunning READ isRunning NOTIFY contentChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    //! The one camera capture the mirror shows; the same object for the service's life.
    Q_PROPERTY(QObject *session READ session NOTIFY hostChanged)

public:
    enum class Content { waiting, accessStatus, live, unavailable };

    explicit CameraPageModel(QObject *parent = nullptr);

    [[nodiscard]] static Content choose(bool beingRequested, std::optional<PermissionState> recorded, bool isRunning);

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QObject *session() const;

    //! Starts the camera ("Try Again", and once the mirror shows); the outcome shows in the state.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void statusChanged();

protected:
    [[nodiscard]] QString openContent() const override;
    void attach(NotchPageHost &host) override;

private:
    QPointer<CameraMirroring> m_camera;
};
