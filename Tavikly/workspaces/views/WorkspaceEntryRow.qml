// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// One entry of a workspace: the kind's symbol, the name over the kind's title, and the remove
// button; a divider below unless it is the last entry.
ColumnLayout {
    id: root

    // A map of the detail model's entries: id, displayName, kindTitle, icon, hasDivider.
    required property var entry

    signal remove()

    spacing: 12
    Accessible.role: Accessible.ListItem
    Accessible.name: entry.displayName

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        SymbolImage {
            Layout.preferredWidth: 22
            systemImage: root.entry.icon
            size: 15
            color: TToken.textSecondary
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "workspaceEntryName"
                width: parent.width
                text: root.entry.displayName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: TFont.bodyEmphasized
                color: TToken.textPrimary
            }
            Text {
                objectName: "workspaceEntryKind"
                text: root.entry.kindTitle
                textFormat: Text.PlainText
                font: TFont.footnote
                color: TToken.textSecondary
            }
        }
        WorkspaceIconButton {
            objectName: "workspace-entry-remove"
            systemImage: "minus.circle"
            help: "Remove"
            destructive: true
            onClicked: root.remove()
        }
    }
    Rectangle {
        objectName: "workspaceEntryDivider"
        Layout.fillWidth: true
        implicitHeight: 1
        visible: root.entry.hasDivider
        color: TToken.border
    }
}
