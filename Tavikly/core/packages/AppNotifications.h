// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

//! The application-wide notifications features listen to, on one small hub. Main thread only.
class AppNotifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    //! The screens changed their number, arrangement or size.
    void screenParametersChanged();
};
