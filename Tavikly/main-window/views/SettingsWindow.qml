// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The settings window: a fixed 720 by 680 showing TavikSettingsView, and the current banner at
// its top (clicks pass through but for its buttons), so what the form reports is seen where it was asked for. The
// scene shows it.
Window {
    id: root

    required property QtObject environment

    objectName: "settings"
    title: "Tavikly Settings"
    width: 720
    height: 680
    minimumWidth: 720
    maximumWidth: 720
    minimumHeight: 680
    maximumHeight: 680
    visible: false
    color: TToken.surface

    TavikSettingsView {
        objectName: "settingsView"
        anchors.fill: parent
        environment: root.environment
    }

    BannerLayer {
        anchors.fill: parent
        banner: root.environment.state.banner ?? null
        onActionRequested: (section) => root.environment.openSection(section)
        onDismissRequested: root.environment.state.dismissBanner()
    }
}
