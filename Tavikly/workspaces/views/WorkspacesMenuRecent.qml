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

    property WorkspaceViewServices services
    readonly property WorkspacesMenuModel model: menuModel

    spacing: 2
    HueEnvironment.hue: THue.magenta

    WorkspacesMenuModel {
        id: menuModel
        services: root.services
        limit: 3
    }

    Repeater {
        model: menuModel

        WorkspaceMenuRow {
            required property string workspaceId
            required property int index
            objectName: "workspaces-recent-" + index
            Layout.fillWidth: true
            onClicked: menuModel.launch(workspaceId)
        }
    }
}
