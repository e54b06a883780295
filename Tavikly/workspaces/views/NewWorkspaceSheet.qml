// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The new-workspace sheet, an in-window dialog over the page: a name, whether to capture what
// runs now, and "Create", enabled once the name is not blank. The page's model holds its state
// and starts it afresh each time it opens.
Popup {
    id: root

    required property WorkspacesPageModel model

    // The overlay is outside the page: the owner hands its hue on.
    property HueColors hue: THue.blue

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 470
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: model.showingNewWorkspace
    onClosed: model.showingNewWorkspace = false
    onOpened: nameField.forceActiveFocus()

    background: Rectangle {
        radius: 12
        color: TToken.surfaceRaised
        border.width: 1
        border.color: TToken.border
    }

    // Named here: tests and assistive technology meet the dialog through its items.
    contentItem: ColumnLayout {
        HueEnvironment.hue: root.hue
        objectName: "newWorkspaceSheet"
        spacing: 18

        Text {
            text: "New Workspace"
            textFormat: Text.PlainText
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.title2.pixelSize, weight: Font.Bold })
            color: TToken.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        WorkspaceTextField {
            id: nameField
            objectName: "new-workspace-name"
            Accessible.name: "new-workspace-name"
            Layout.fillWidth: true
            placeholderText: "Workspace name"
            text: root.model.newName
            onTextEdited: root.model.newName = text
            onAccepted: createButton.clicked()
        }
        RowLayout {
            spacing: 10
            TSwitch {
                objectName: "new-workspace-capture"
                isOn: root.model.newCaptureCurrent
                Accessible.name: captureLabel.text
                onSwitched: (isOn) => root.model.newCaptureCurrent = isOn
            }
            TText {
                id: captureLabel
                Layout.fillWidth: true
                text: "Capture currently running apps and window positions"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TFont.body
                color: TToken.textPrimary
            }
        }
        TText {
            Layout.fillWidth: true
            text: "Full-screen and non-resizable windows are skipped. Missing displays fall back to the primary display when launched."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: SystemTextStyle.caption
            color: TToken.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TButton {
                objectName: "new-workspace-cancel"
                text: "Cancel"
                onClicked: root.model.showingNewWorkspace = false
            }
            TButton {
                id: createButton
                objectName: "new-workspace-create"
                buttonStyle: "primary"
                text: "Create"
                enabled: root.model.canCreate
                onClicked: root.model.createFromSheet()
            }
        }
    }
}
