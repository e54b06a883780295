// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The menu-bar extra's panel: a frameless window 300 wide that the tray icon opens; the scene
// makes it as high as the screen it opens on allows. Its blocks are read again each time it opens.
Window {
    id: root

    required property QtObject environment
    required property OpenWindowAction openWindow

    objectName: "menuBarPanel"
    title: "Tavikly"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 300
    height: 680
    visible: false
    color: TToken.surface

    onVisibleChanged: if (visible) content.model.refresh()

    // A 1-point outline: without a compositor the panel cannot cast a shadow.
    Rectangle {
        anchors.fill: parent
        color: TToken.surface
        border.width: 1
        border.color: TToken.border
    }

    MenuBarContentView {
        id: content
        objectName: "menuBarContentView"
        anchors.fill: parent
        environment: root.environment
        openWindow: root.openWindow
        panelHeight: root.height
    }
}
