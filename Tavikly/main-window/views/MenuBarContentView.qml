// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly

// The menu-bar extra's root view. Its sections come with the main-window views; for now it
// opens the main window on the dashboard and the settings window.
Item {
    id: root

    required property AppEnvironment environment
    required property OpenWindowAction openWindow

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Text {
            objectName: "menuBarTitle"
            text: "Tavikly"
            textFormat: Text.PlainText
            font: SystemTextStyle.headline
            color: TToken.textPrimary
        }
        MenuBarActionButton {
            objectName: "openMainWindow"
            Layout.fillWidth: true
            title: "Open Tavikly"
            systemImage: "macwindow"
            onClicked: {
                root.environment.state.selectedSection = "dashboard"
                root.environment.showMainWindow(() => root.openWindow.open("main"))
            }
        }
        MenuBarActionButton {
            objectName: "openSettings"
            Layout.fillWidth: true
            title: "Settings…"
            systemImage: "gearshape"
            onClicked: root.environment.openSettings()
        }
    }
}
