// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The notch's compact block of the command centre: one button that shows the notch.
MenuBarActionButton {
    id: root

    // The environment, as the notch module hands it to its views.
    property QtObject services

    objectName: "notchMenuShow"
    title: "Show Notch"
    systemImage: "menubar.rectangle"
    onClicked: actions.showNotch()

    // The section's model holds the environment weakly and shows the notch through it.
    NotchSettingsModel {
        id: actions
        services: root.services
    }
}
