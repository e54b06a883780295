// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The menu-bar extra's panel: a frameless window that the tray icon opens, sized to its content.
Window {
    id: root

    required property AppEnvironment environment
    required property OpenWindowAction openWindow

    objectName: "menuBarPanel"
    title: "Tavikly"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: content.implicitWidth
    height: content.implicitHeight
    visible: false
    color: TToken.surface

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
    }
}
