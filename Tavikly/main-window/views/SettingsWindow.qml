// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The settings window: a fixed 720 by 680 showing TavikSettingsView, and the current banner at
// its top (clicks pass through), so what the form reports is seen where it was asked for. The
// scene shows it.
Window {
    id: root

    required property AppEnvironment environment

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

    Item {
        objectName: "bannerLayer"
        anchors.fill: parent
        enabled: false
        clip: true

        BannerView {
            objectName: "banner"

            readonly property var current: root.environment.state.banner ?? null
            // Kept while the banner leaves, so its text stays until it is gone.
            property var lastShown: null

            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 48)
            y: current !== null ? 12 : -height
            opacity: current !== null ? 1 : 0
            visible: opacity > 0
            banner: current ?? lastShown
            onCurrentChanged: if (current !== null) lastShown = current

            Behavior on y {
                enabled: TMotion.enabled
                TMotionAnimation { motion: "standard" }
            }
            Behavior on opacity {
                enabled: TMotion.enabled
                TMotionAnimation { motion: "standard" }
            }
        }
    }
}
