// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Design
import Tavikly.Shelf

// One shelf item in the notch's tray: its picture, name and kind with size. A tap picks it, the
// pointer over it shows a remove button, and an item whose file is found drags out as that file.
Item {
    id: root

    //! Gives the detail line and the size.
    property TrayPageModel pageModel
    property string itemId
    //! The item's kind as stored: "file", "folder", "clipboard" or "url".
    property string kind
    property string title
    //! The stored path (or clipboard id); the size is read again when it changes.
    property string value
    //! Where the item's file is now; empty when it has none.
    property string url
    property string thumbnailSource
    property bool isSelected: false
    readonly property bool hovering: hover.hovered
    //! Read when the tile is first shown and when `value` changes, not while it stays on screen.
    property string sizeText

    signal toggleSelection()
    signal remove()
    //! \a focusFirstEntry: asked for without the pointer, so the menu starts on its first entry.
    signal menuRequested(point position, bool focusFirstEntry)

    readonly property string detailText: pageModel ? pageModel.detailText(url, kind, sizeText) : ""

    function readSize() { sizeText = pageModel ? pageModel.fileSizeText(url) : "" }
    Component.onCompleted: readSize()
    onValueChanged: readSize()

    width: 64
    implicitHeight: content.implicitHeight + 4

    objectName: "notchShelfTile"
    TToolTip {
        text: root.title
        visible: root.hovering && root.title !== ""
        delay: 800
    }

    // What assistive technologies press: the pick, and the same menu a right-click opens.
    ContextMenuAccessible {
        objectName: "shelfTileAccessible"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.selectable: true
        Accessible.selected: root.isSelected
        Accessible.onPressAction: root.toggleSelection()
        onShowMenuAction: root.menuRequested(Qt.point(width / 2, height / 2), true)
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: root.toggleSelection()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => root.menuRequested(eventPoint.position, false)
    }
    DragHandler {
        id: dragOut
        objectName: "shelfTileDrag"
        enabled: root.url !== ""
        target: null
    }

    // The file itself goes to whatever takes the drop: only its URL, as a list of one.
    Drag.active: dragOut.active
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: root.url !== "" ? { "text/uri-list": root.url } : {}

    Column {
        id: content
        y: 2
        width: parent.width
        spacing: 3

        Rectangle {
            id: thumbnail
            objectName: "shelfTileThumbnail"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.06)

            ShelfThumbnail {
                anchors.fill: parent
                kind: root.kind
                source: root.thumbnailSource
                fill: true
                cornerRadius: thumbnail.radius
            }
            Rectangle {
                objectName: "shelfTileRing"
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: root.isSelected ? "#0a84ff" : "transparent"
                Behavior on border.color { ColorAnimation { duration: TMotion.quick; easing.type: Easing.BezierSpline; easing.bezierCurve: TMotion.easeOut } }
            }

            T.AbstractButton {
                id: removeButton
                objectName: "shelfTileRemove"
                x: parent.width - width + 4
                y: -4
                width: 14
                height: 14
                // Fades in and out with the pointer, as the ring does; pressable only while it shows.
                opacity: root.hovering ? 1 : 0
                visible: opacity > 0
                enabled: root.hovering
                Behavior on opacity { NumberAnimation { duration: TMotion.quick; easing.type: Easing.BezierSpline; easing.bezierCurve: TMotion.easeOut } }
                Accessible.name: "Remove " + root.title
                onClicked: root.remove()
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        color: Qt.rgba(0, 0, 0, 0.65)
                    }
                    SymbolImage {
                        anchors.centerIn: parent
                        systemImage: "xmark.circle.fill"
                        size: 14
                        color: "white"
                    }
                }
            }
        }
        Text {
            objectName: "shelfTileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: SystemTextStyle.family
            font.pixelSize: 10
            font.weight: Font.Medium
            color: "white"
        }
        TText {
            objectName: "shelfTileDetail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detailText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: SystemTextStyle.family
            font.pixelSize: 9
            color: Qt.rgba(1, 1, 1, 0.55)
        }
    }
}
