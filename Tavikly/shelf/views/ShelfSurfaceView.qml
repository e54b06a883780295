// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Shelf

// The shelf's content: the header with "Add File" and "Add Folder", the drop zone, and the
// entries or the empty state. Files and folders dropped anywhere on it go on the shelf one by one.
Item {
    id: root

    property ShelfViewServices services
    readonly property ShelfPageModel model: pageModel

    // An icon-only button; its title is its name for assistive technologies.
    component ShelfIconButton: T.AbstractButton {
        id: button

        property string systemImage
        property bool destructive: false

        implicitWidth: 28
        implicitHeight: 28
        Accessible.role: Accessible.Button
        Accessible.name: text
        // Pressed over AT-SPI as by the pointer.
        Accessible.onPressAction: clicked()
        contentItem: Item {
            SymbolImage {
                anchors.centerIn: parent
                systemImage: button.systemImage
                size: 15
                color: button.destructive ? TToken.critical : TColor.amberText
            }
        }
        background: Rectangle {
            radius: 6
            color: TToken.textPrimary
            opacity: button.down ? 0.14 : (button.hovered ? 0.07 : 0)
        }
    }

    ShelfPageModel {
        id: pageModel
        services: root.services
    }

    TaviklyPageBackground {
    }

    DropArea {
        objectName: "shelfDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        // Taken as a whole even when nothing in it is a file.
        onDropped: (drop) => {
            pageModel.addDropped(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    // A header button: the plus symbol and its text.
    component AddButton: TButton {
        id: button
        Accessible.name: text
        contentItem: Row {
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                systemImage: "plus"
                size: 13
                color: button.look.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.look.foreground
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            TText {
                Layout.fillWidth: true
                text: "Stage files, folders, and clipboard items locally."
                textFormat: Text.PlainText
                font: TFont.body
                color: TColor.textSecondary
                elide: Text.ElideRight
            }
            AddButton {
                objectName: "shelfAddFile"
                text: "Add File"
                onClicked: pageModel.addFiles()
            }
            // A folder is chosen on its own: one dialog cannot take files and folders alike.
            AddButton {
                objectName: "shelfAddFolder"
                text: "Add Folder"
                onClicked: pageModel.addFolder()
            }
        }

        // Shows where files may go; the whole page takes them.
        Item {
            objectName: "shelfDropZone"
            Layout.fillWidth: true
            Layout.preferredHeight: 82

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(TColor.amberText.r, TColor.amberText.g, TColor.amberText.b, 0.08)
            }
            // The border, dashed, stroked inside the rounded shape.
            Shape {
                id: dashes
                anchors.fill: parent
                readonly property real inset: 0.75
                readonly property real r: 12 - inset
                readonly property real rightEdge: width - inset
                readonly property real bottomEdge: height - inset
                ShapePath {
                    strokeColor: Qt.rgba(TColor.amberText.r, TColor.amberText.g, TColor.amberText.b, 0.55)
                    strokeWidth: 1.5
                    strokeStyle: ShapePath.DashLine
                    // In stroke widths: 6-pixel dashes and gaps.
                    dashPattern: [4, 4]
                    fillColor: "transparent"
                    startX: dashes.inset + dashes.r
                    startY: dashes.inset
                    PathLine { x: dashes.rightEdge - dashes.r; y: dashes.inset }
                    PathArc { x: dashes.rightEdge; y: dashes.inset + dashes.r; radiusX: dashes.r; radiusY: dashes.r }
                    PathLine { x: dashes.rightEdge; y: dashes.bottomEdge - dashes.r }
                    PathArc { x: dashes.rightEdge - dashes.r; y: dashes.bottomEdge; radiusX: dashes.r; radiusY: dashes.r }
                    PathLine { x: dashes.inset + dashes.r; y: dashes.bottomEdge }
                    PathArc { x: dashes.inset; y: dashes.bottomEdge - dashes.r; radiusX: dashes.r; radiusY: dashes.r }
                    PathLine { x: dashes.inset; y: dashes.inset + dashes.r }
                    PathArc { x: dashes.inset + dashes.r; y: dashes.inset; radiusX: dashes.r; radiusY: dashes.r }
                }
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    systemImage: "arrow.down.doc"
                    size: 16
                    color: TColor.amberText
                }
                TText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Drop files, folders, or file manager items"
                    textFormat: Text.PlainText
                    font: TFont.body
                    color: TColor.amberText
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TEmptyState {
                objectName: "shelfEmpty"
                anchors.fill: parent
                visible: pageModel.isEmpty
                systemImage: "tray"
                title: "Shelf Empty"
                message: "Drop files here or add clipboard items from the clipboard view."
            }

            ListView {
                id: list
                objectName: "shelfList"
                anchors.fill: parent
                visible: !pageModel.isEmpty
                clip: true
                spacing: 10
                topMargin: 4
                bottomMargin: 4
                model: pageModel
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                }

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string itemId
                    required property string kind
                    required property string title
                    required property string value
                    required property string thumbnailSource
                    required property bool pinned
                    required property bool hasFile
                    required property string subtitle

                    objectName: "shelf-row-" + index
                    width: ListView.view.width
                    height: rowLayout.implicitHeight + 24
                    radius: 14
                    color: TToken.surfaceRaised
                    border.width: 1
                    border.color: TToken.border

                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12

                        Item {
                            Layout.preferredWidth: 44
                            Layout.preferredHeight: 44
                            clip: true
                            ShelfThumbnail {
                                objectName: "shelfRowThumbnail"
                                anchors.fill: parent
                                kind: row.kind
                                source: row.thumbnailSource
                                fill: true
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: "transparent"
                                border.width: 1
                                border.color: Qt.rgba(TColor.amberText.r, TColor.amberText.g, TColor.amberText.b, 0.35)
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                objectName: "shelfRowTitle"
                                Layout.fillWidth: true
                                text: row.title
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                textFormat: Text.PlainText
                                font: TFont.body
                                color: TToken.textPrimary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                objectName: "shelfRowValue"
                                Layout.fillWidth: true
                                text: row.subtitle
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                textFormat: Text.PlainText
                                font: SystemTextStyle.caption
                                color: TColor.textTertiary
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                        }
                        Row {
                            spacing: 6
                            ShelfIconButton {
                                objectName: "shelfPin"
                                text: row.pinned ? "Unpin" : "Pin"
                                systemImage: row.pinned ? "pin.fill" : "pin"
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: text
                                Accessible.description: text
                                onClicked: pageModel.togglePin(row.index)
                            }
                            ShelfIconButton {
                                objectName: "shelfReveal"
                                visible: row.hasFile
                                text: "Reveal"
                                systemImage: "finder"
                                onClicked: pageModel.reveal(row.index)
                            }
                            ShelfIconButton {
                                objectName: "shelfCopyPath"
                                visible: row.hasFile
                                text: "Copy Path"
                                systemImage: "doc.on.doc"
                                onClicked: pageModel.copyPath(row.index)
                            }
                            ShelfIconButton {
                                objectName: "shelfRemove"
                                text: "Remove"
                                systemImage: "minus.circle"
                                destructive: true
                                onClicked: pageModel.remove(row.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
