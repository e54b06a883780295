// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// One entry of a workspace: the application's icon (or the kind's symbol when there is none),
// the name over the kind's title, and the remove button; a divider below unless it is the last
// entry.
ColumnLayout {
    id: root

    // The detail model's entry roles that the row shows.
    required property string displayName
    required property string kindTitle
    required property string icon
    required property string applicationId
    required property bool hasDivider

    signal remove()

    spacing: 12
    Accessible.role: Accessible.ListItem
    Accessible.name: displayName

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            DesktopEntryIconImage {
                id: applicationIcon
                objectName: "workspaceEntryAppIcon"
                anchors.fill: parent
                desktopId: root.applicationId
                visible: hasIcon
                Accessible.ignored: true
            }
            SymbolImage {
                objectName: "workspaceEntrySymbol"
                anchors.centerIn: parent
                systemImage: root.icon
                size: 15
                color: TToken.textSecondary
                visible: !applicationIcon.hasIcon
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "workspaceEntryName"
                width: parent.width
                text: root.displayName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: TFont.bodyEmphasized
                color: TToken.textPrimary
            }
            TText {
                objectName: "workspaceEntryKind"
                text: root.kindTitle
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
        visible: root.hasDivider
        color: TToken.border
    }
}
