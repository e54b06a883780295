// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CameraMirroring;

/*!
 * \brief The notch's camera page's services: the notch it is on, and the camera mirror the page
 * shows, which runs only while the notch is on the page with access granted.
 *
 * Arriving on the page reads the camera permission afresh. The mirror starts when the notch,
 * settled on the page, finds access granted, and stops when the notch leaves the page, closes or
 * rests, and whenever a reading finds access not granted: consent taken back never leaves the
 * camera on. Made once by the camera's package over the notch's host. Main thread only.
 */
class CameraPageServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The camera's package makes the camera page's services.")

    Q_PROPERTY(NotchPageHost *host READ host CONSTANT)

public:
    //! The permission the page stands behind: what its registration names and its model reads.
    static constexpr PermissionKind permission = PermissionKind::camera;
    //! The page's name among the notch's pages.
    static QString pageId() { return QStringLiteral("camera"); }

    //! Over \a host (none: nothing starts) and the \a camera mirror (none: only the requests are told).
    CameraPageServices(NotchPageHost *host, CameraMirroring *camera, QObject *parent = nullptr);

    [[nodiscard]] NotchPageHost *host() const { return m_host; }

    //! The notch settled on the page.
    Q_INVOKABLE void pageArrived();

Q_SIGNALS:
    // What it asks of the camera mirror, as it asks it.
    void mirrorStartRequested();
    void mirrorStopRequested();

private:
    void startMirror();
    void stopMirror();

    QPointer<NotchPageHost> m_host;
    QPointer<CameraMirroring> m_camera;
};
