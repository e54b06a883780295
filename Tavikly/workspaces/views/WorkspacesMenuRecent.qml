// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The body of the Workspaces block of the menu-bar extra: the three most recently updated
// workspaces, each launched by its row.
ColumnLayout {
    id: root

    property QtObject services
    readonly property WorkspacesMenuModel model: menuModel

    spacing: 2
    HueEnvironment.hue: THue.magenta

    WorkspacesMenuModel {
        id: menuModel
        environment: root.services
        limit: 3
    }

    Repeater {
        model: menuModel.rows

        WorkspaceMenuRow {
            required property var modelData
            required property int index
            objectName: "workspaces-recent-" + index
            Layout.fillWidth: true
            name: modelData.name
            onClicked: menuModel.launch(modelData.id)
        }
    }
}
