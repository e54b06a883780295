// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The main window's root view. Its sections come with the main-window views; for now it shows
// the page background and the current banner, and does for the application what the main
// window's view does (ContentViewModel).
Item {
    id: root

    required property AppEnvironment environment
    required property OpenWindowAction openWindow

    ContentViewModel {
        id: model
        environment: root.environment
        openWindow: root.openWindow
    }

    WindowSizeLimiter {
        objectName: "windowSizeLimiter"
        minSize: model.minimumSize
    }

    TScene {
        anchors.fill: parent
    }

    BannerView {
        objectName: "banner"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(implicitWidth, parent.width - 48)
        banner: root.environment.state.banner ?? null
        visible: banner !== null
    }
}
