// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The permission page when the choices need no permission: a shield, a title, one sentence and,
// when the clipboard history is chosen, a note that its monitoring is the app's own choice.
Item {
    id: root

    property bool showsClipboardNote: false

    objectName: "noPermissionsNeeded"
    implicitWidth: column.implicitWidth + 120
    implicitHeight: column.implicitHeight + 120

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 60
        spacing: 22

        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            systemImage: "checkmark.shield.fill"
            size: 64
            color: TColor.permissionAccent
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            text: "No system permissions needed"
            textFormat: Text.PlainText
            font: SystemTextStyle.largeTitleBold
            color: TToken.textPrimary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TText {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            text: "Your selected setup works without Accessibility, Touchpad Gestures, Screen Capture, Calendar, or Camera."
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item {
            objectName: "clipboardNote"
            visible: root.showsClipboardNote
            Layout.fillWidth: true
            implicitHeight: noteRow.implicitHeight + 36
            Accessible.role: Accessible.StaticText
            Accessible.name: noteText.text

            TRoundedShape {
                anchors.fill: parent
                radius: 14
                fromColor: Qt.rgba(TColor.tealText.r, TColor.tealText.g, TColor.tealText.b, 0.18)
                toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.92)
                borderColor: Qt.rgba(TColor.tealText.r, TColor.tealText.g, TColor.tealText.b, 0.34)
                borderWidth: 1
            }
            RowLayout {
                id: noteRow
                anchors.fill: parent
                anchors.margins: 18
                spacing: 10

                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    systemImage: "clipboard"
                    size: SystemTextStyle.callout.pixelSize + 4
                    color: TColor.tealText
                }
                TText {
                    id: noteText
                    Layout.fillWidth: true
                    text: "Clipboard monitoring is an in-app privacy choice, not a desktop permission."
                    textFormat: Text.PlainText
                    font: SystemTextStyle.callout
                    color: TToken.textPrimary
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
