// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenWindowAction.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

//! The main window's public OpenWindowAction, as the QML type its views declare their `openWindow` with.
struct OpenWindowActionType {
    Q_GADGET
    QML_FOREIGN(OpenWindowAction)
    QML_NAMED_ELEMENT(OpenWindowAction)
    QML_UNCREATABLE("The application's scenes make the one action")
};
