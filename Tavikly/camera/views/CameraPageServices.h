// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The notch's camera page's services: the notch it is on; arriving on the page reads the
 * camera permission afresh. Main thread only.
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

    CameraPageServices(NotchPageHost *host, QObject *parent);

    [[nodiscard]] NotchPageHost *host() const { return m_host; }

    //! The notch settled on the page.
    Q_INVOKABLE void pageArrived();

private:
    QPointer<NotchPageHost> m_host;
};
