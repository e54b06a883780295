// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The Workspaces panel of the menu-bar extra: every workspace, scrolling past 280, each launched
// by its row; "No workspaces yet" when there are none; and "Open Workspaces", reported through
// openSection.
ColumnLayout {
    id: root

    property WorkspaceViewServices services
    readonly property WorkspacesMenuModel model: menuModel

    signal back()
    // "workspaces"; the menu-bar content connects it to its openSection action.
    signal openSection(string section)

    spacing: 12
    HueEnvironment.hue: THue.magenta

    WorkspacesMenuModel {
        id: menuModel
        services: root.services
    }

    MenuBarPanelChrome {
        Layout.fillWidth: true
        title: "Workspaces"
        // Anything with a back() function: the panel's own signal.
        actions: root
    }

    ScrollView {
        id: scroll
        objectName: "workspacesPanelScroll"
        visible: menuModel.count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(280, rows.implicitHeight)
        contentWidth: availableWidth
        contentHeight: rows.implicitHeight
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: rows
            width: scroll.availableWidth
            spacing: 6

            Repeater {
                model: menuModel

                WorkspaceMenuRow {
                    required property string workspaceId
                    required property int index
                    objectName: "workspaces-panel-" + index
                    Layout.fillWidth: true
                    onClicked: menuModel.launch(workspaceId)
                }
            }
        }
    }
    TText {
        objectName: "workspacesPanelEmpty"
        visible: menuModel.count === 0
        text: "No workspaces yet"
        textFormat: Text.PlainText
        font: SystemTextStyle.caption
        color: TToken.textSecondary
    }
    TButton {
        objectName: "workspacesPanelOpen"
        text: "Open Workspaces"
        onClicked: root.openSection("workspaces")
    }
}
