// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The delete confirmation, an in-window dialog: "Delete <name>?", what deleting does and does
// not remove, "Delete Workspace" and "Cancel". Dismissing it changes nothing.
Popup {
    id: root

    required property WorkspaceDetailModel model

    // The overlay is outside the page: the owner hands its hue on.
    property HueColors hue: THue.blue

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 380
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: model.confirmDelete
    onClosed: model.confirmDelete = false

    background: Rectangle {
        radius: 12
        color: TToken.surfaceRaised
        border.width: 1
        border.color: TToken.border
    }

    // Named here: tests and assistive technology meet the dialog through its items.
    contentItem: ColumnLayout {
        HueEnvironment.hue: root.hue
        objectName: "deleteConfirmation"
        spacing: 12

        Text {
            objectName: "deleteConfirmationTitle"
            Layout.fillWidth: true
            text: root.model.deleteTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: SystemTextStyle.headline
            color: TToken.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TText {
            Layout.fillWidth: true
            text: "This removes the workspace definition. It does not delete applications or files."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TFont.body
            color: TToken.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            Item { Layout.fillWidth: true }
            TButton {
                objectName: "delete-workspace-cancel"
                text: "Cancel"
                onClicked: root.model.confirmDelete = false
            }
            TButton {
                objectName: "delete-workspace-confirm"
                buttonStyle: "destructive"
                text: "Delete Workspace"
                onClicked: root.model.deleteWorkspace()
            }
        }
    }
}
