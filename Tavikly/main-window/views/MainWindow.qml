// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window: "Tavikly", with the menus "File" and "Tavikly" over ContentView, on plain
// items, so that its start loads no controls.
// The scene shows it once its place is decided.
Window {
    id: root

    required property QtObject environment
    required property OpenWindowAction openWindow

    objectName: "main"
    title: "Tavikly"
    width: 1100
    height: 720
    visible: false
    color: TToken.surface

    // Closing hides the one main window, which keeps its place for when it opens again.
    onClosing: (close) => {
        close.accepted = false
        root.visible = false
    }

    // The menus are made from their file when one first opens.
    TMenuBar {
        id: menuBar
        objectName: "mainMenuBar"
        width: parent.width
        titles: ["File", "Tavikly"]
        source: Qt.resolvedUrl("MainWindowMenus.qml")
        sourceProperties: ({ environment: root.environment })
    }

    ContentView {
        objectName: "contentView"
        anchors.top: menuBar.bottom
        width: parent.width
        anchors.bottom: parent.bottom
        environment: root.environment
        openWindow: root.openWindow
    }
}
