// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The website sheet, an in-window dialog: the address as typed, "Cancel" (the text is kept for
// next time) and "Add", which the model closes only when the address was taken.
Popup {
    id: root

    required property WorkspaceDetailModel model

    // The overlay is outside the page: the owner hands its hue on.
    property HueColors hue: THue.blue

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 430
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: model.showingWebsite
    onClosed: model.cancelWebsite()
    onOpened: urlField.forceActiveFocus()

    background: Rectangle {
        radius: 12
        color: TToken.surfaceRaised
        border.width: 1
        border.color: TToken.border
    }

    // Named here: tests and assistive technology meet the dialog through its items.
    contentItem: ColumnLayout {
        HueEnvironment.hue: root.hue
        objectName: "websiteSheet"
        spacing: 16

        Text {
            text: "Add Website"
            textFormat: Text.PlainText
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.title2.pixelSize, weight: Font.Bold })
            color: TToken.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        WorkspaceTextField {
            id: urlField
            objectName: "website-url"
            Accessible.name: "website-url"
            Layout.fillWidth: true
            placeholderText: "https://example.com"
            text: root.model.website
            onTextEdited: root.model.website = text
            onAccepted: root.model.addWebsite()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TButton {
                objectName: "website-cancel"
                text: "Cancel"
                onClicked: root.model.cancelWebsite()
            }
            TButton {
                objectName: "website-add"
                buttonStyle: "primary"
                text: "Add"
                onClicked: root.model.addWebsite()
            }
        }
    }
}
