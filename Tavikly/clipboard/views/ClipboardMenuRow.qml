// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// A clipboard entry in the menu-bar extra: a plain button with the kind's symbol and the label
// on one line (with "Pinned" under it when asked), which copies; and the "Item actions" button,
// which opens the entry's panel. The label is plain text, never rich text.
RowLayout {
    id: root

    property string label
    property string systemImage
    property bool showsPinned: false

    signal copyClicked()
    signal actionsClicked()

    spacing: 4

    T.AbstractButton {
        id: copyButton
        objectName: "clipboardRowCopy"
        Layout.fillWidth: true
        hoverEnabled: true
        implicitWidth: content.implicitWidth + leftPadding + rightPadding
        implicitHeight: content.implicitHeight + topPadding + bottomPadding
        leftPadding: 6
        rightPadding: 6
        topPadding: 4
        bottomPadding: 4
        Accessible.name: root.label
        // A screen reader or a switch device presses it as a click does.
        Accessible.onPressAction: if (copyButton.enabled) copyButton.clicked()
        onClicked: root.copyClicked()

        contentItem: RowLayout {
            id: content
            spacing: 8

            SymbolImage {
                Layout.alignment: Qt.AlignVCenter
                systemImage: root.systemImage
                size: 13
                color: HueEnvironment.hue.text
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "clipboardRowLabel"
                    Layout.fillWidth: true
                    text: root.label
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: SystemTextStyle.body
                    color: TToken.textPrimary
                }
                TText {
                    objectName: "clipboardRowPinned"
                    visible: root.showsPinned
                    text: "Pinned"
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: TColor.textSecondary
                }
            }
        }
        background: Rectangle {
            radius: 6
            color: TToken.textPrimary
            opacity: copyButton.down ? 0.12 : (copyButton.hovered ? 0.06 : 0)
        }
    }
    MenuBarNavButton {
        objectName: "clipboardRowActions"
        systemImage: "chevron.right"
        help: "Item actions"
        onClicked: root.actionsClicked()
    }
}
