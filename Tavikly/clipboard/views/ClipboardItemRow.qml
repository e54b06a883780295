// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// One clipboard entry as a list row: thumbnail, title and "kind · age", and the pin mark of a
// pinned entry. It reacts to nothing: its caller makes it a button. `item` carries "id",
// "createdAt", "kind", "preview", "isPinned" and "hasImageData".
Item {
    id: root

    property var item
    property bool isSelected: false
    property bool compact: false
    //! Drawn on the notch's black: light texts on a faint light fill, in either appearance.
    property bool onNotch: false

    readonly property string kindTitle: item ? ClipboardKinds.title(item.kind) : ""
    readonly property real horizontalPadding: compact ? 10 : 12
    readonly property real verticalPadding: compact ? 8 : 10
    readonly property color primaryColor: onNotch ? Qt.rgba(1, 1, 1, 0.92) : TToken.textPrimary
    readonly property color secondaryColor: onNotch ? Qt.rgba(1, 1, 1, 0.54) : TToken.textSecondary

    implicitWidth: stack.implicitWidth + 2 * horizontalPadding
    implicitHeight: stack.implicitHeight + 2 * verticalPadding

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: 12
        color: root.isSelected ? Qt.rgba(TColor.tealText.r, TColor.tealText.g, TColor.tealText.b, 0.18)
             : root.onNotch    ? Qt.rgba(1, 1, 1, 0.07)
                               : Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.88)
        border.width: 1
        border.color: root.isSelected ? Qt.rgba(TColor.tealText.r, TColor.tealText.g, TColor.tealText.b, 0.70)
                    : root.onNotch    ? Qt.rgba(1, 1, 1, 0.1)
                                      : Qt.rgba(TToken.border.r, TToken.border.g, TToken.border.b, 0.35 * TToken.border.a)
    }

    RowLayout {
        id: stack
        x: root.horizontalPadding
        y: root.verticalPadding
        width: root.width - 2 * root.horizontalPadding
        height: root.height - 2 * root.verticalPadding
        spacing: root.compact ? 10 : 12

        ClipboardThumbnail {
            Layout.alignment: Qt.AlignVCenter
            item: root.item
            size: root.compact ? 40 : 50
            onNotch: root.onNotch
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: root.compact ? 2 : 5

            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: root.item ? ClipboardKinds.itemTitle(root.item.preview, root.item.kind) : ""
                textFormat: Text.PlainText
                font: root.compact ? Qt.font({ family: SystemTextStyle.family, pixelSize: 12, weight: Font.Medium })
                                   : Qt.font({ family: SystemTextStyle.family, pixelSize: 13, weight: Font.Medium })
                color: root.primaryColor
                wrapMode: Text.Wrap
                maximumLineCount: root.compact ? 1 : 2
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 6
                TText {
                    objectName: "rowKind"
                    text: root.kindTitle
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: root.secondaryColor
                }
                Text {
                    text: "·"
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: root.secondaryColor
                }
                CoarseRelativeTimeText {
                    objectName: "rowAge"
                    date: root.item ? root.item.createdAt : new Date()
                    font: SystemTextStyle.caption
                    color: root.secondaryColor
                }
            }
        }
        // The pin mark, pushed to the trailing edge at least 8 from the text.
        Rectangle {
            objectName: "rowPin"
            Layout.alignment: Qt.AlignVCenter
            visible: root.item ? root.item.isPinned === true : false
            implicitWidth: pin.size + 12
            implicitHeight: pin.size + 12
            radius: width / 2
            color: Qt.rgba(TColor.tealText.r, TColor.tealText.g, TColor.tealText.b, 0.16)

            SymbolImage {
                id: pin
                anchors.centerIn: parent
                systemImage: "pin.fill"
                size: 10
                color: HueEnvironment.hue.fill
            }
        }
    }
}
