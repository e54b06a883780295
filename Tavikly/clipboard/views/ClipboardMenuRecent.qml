// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The body of the Recent Clipboard block of the menu-bar extra: the three newest entries, each
// copied by its row, with a way into the entry's panel.
ColumnLayout {
    id: root

    property ClipboardViewServices services
    readonly property ClipboardMenuModel model: menuModel

    signal showPanel(string module, string key)

    spacing: 2
    HueEnvironment.hue: THue.teal

    ClipboardMenuModel {
        id: menuModel
        services: root.services
        limit: 3
    }

    Repeater {
        model: menuModel.rows

        ClipboardMenuRow {
            required property var model
            required property int index
            objectName: "clipboard-recent-" + index
            Layout.fillWidth: true
            label: model.label
            systemImage: model.systemImage
            onCopyClicked: menuModel.copy(model.id, false)
            onActionsClicked: root.showPanel("clipboardHistory", menuModel.itemPanelKey(model.id))
        }
    }
}
