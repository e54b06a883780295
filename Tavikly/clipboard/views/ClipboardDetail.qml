// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The selected clipboard entry beside the list: kind, age and time, the picture or the text,
// the likely source, and copy, paste, pin, shelf and delete. It holds no state: `item` is the
// page's selected item (ClipboardHistoryPageModel.selectedItem) and every action is the page's.
Item {
    id: root

    property clipboardItemFields item
    property ClipboardHistoryPageModel model

    // The page hands fields without an id while nothing is selected.
    readonly property bool hasItem: item.id !== ""
    readonly property bool showsPicture: picture.status === Image.Ready
    readonly property bool isPinned: hasItem && item.isPinned === true

    TPanel {
        anchors.fill: parent
        anchors.margins: 16
        padding: 16
        radius: 14
        fillsHeight: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                ColumnLayout {
                    spacing: 4
                    Row {
                        spacing: 6
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            systemImage: root.hasItem ? root.item.systemImage : ""
                            size: 16
                            color: TToken.textPrimary
                        }
                        TText {
                            objectName: "detailKind"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.hasItem ? root.item.kindTitle : ""
                            textFormat: Text.PlainText
                            font: TFont.headline
                            color: TToken.textPrimary
                        }
                    }
                    CoarseRelativeTimeText {
                        objectName: "detailAge"
                        date: root.hasItem ? root.item.createdAt : new Date()
                        font: TFont.caption
                        color: TToken.textSecondary
                    }
                }
                Item { Layout.fillWidth: true }
                TText {
                    objectName: "detailDate"
                    text: root.hasItem ? root.item.createdAt.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
                    textFormat: Text.PlainText
                    font: TFont.caption
                    color: TToken.textSecondary
                }
            }

            // The picture when it decodes, else the text.
            Rectangle {
                objectName: "detailPictureBox"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(360, picture.paintedHeight) + 24
                visible: root.showsPicture
                radius: 14
                color: TToken.surfaceRaised

                Image {
                    id: picture
                    objectName: "detailPicture"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    height: 360
                    source: root.hasItem && root.item.hasImageData ? "image://clipboard/" + root.item.id : ""
                    sourceSize: Qt.size(720, 720)
                    fillMode: Image.PreserveAspectFit
                    verticalAlignment: Image.AlignTop
                    smooth: true
                    cache: true
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !root.showsPicture
                radius: 14
                color: TToken.surfaceRaised

                TScrollView {
                    anchors.fill: parent
                    anchors.margins: 16
                    contentWidth: availableWidth
                    T.ScrollBar.vertical.policy: T.ScrollBar.AlwaysOn

                    TextEdit {
                        objectName: "detailPreview"
                        width: parent.width
                        text: root.hasItem ? root.item.preview : ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        // Clear of the scroll bar, which is always shown.
                        rightPadding: 14
                        wrapMode: TextEdit.Wrap
                        font: TFont.body
                        color: TToken.textPrimary
                        selectionColor: HueEnvironment.hue.fill
                        selectedTextColor: HueEnvironment.hue.onFill
                    }
                }
            }

            RowLayout {
                objectName: "detailSource"
                Layout.fillWidth: true
                visible: root.hasItem ? root.item.sourceBundleIdentifier !== "" : false
                // Label and value alike in the caption font and the secondary colour.
                TText {
                    objectName: "detailSourceLabel"
                    text: "Likely source"
                    textFormat: Text.PlainText
                    font: TFont.caption
                    color: TToken.textSecondary
                }
                Item { Layout.fillWidth: true }
                TText {
                    objectName: "detailSourceValue"
                    text: root.hasItem ? root.item.sourceBundleIdentifier : ""
                    textFormat: Text.PlainText
                    font: TFont.caption
                    color: TToken.textSecondary
                    elide: Text.ElideMiddle
                    Layout.maximumWidth: parent.width * 0.7
                }
            }
            TText {
                objectName: "detailNote"
                Layout.fillWidth: true
                text: "Source attribution is best-effort because the desktop does not attach an originating app to every clipboard item."
                textFormat: Text.PlainText
                font: TFont.caption
                color: TToken.textTertiary
                wrapMode: Text.WordWrap
            }
            Item {
                Layout.fillHeight: root.showsPicture
                Layout.minimumHeight: 8
            }

            // One row when both groups fit beside each other, else the secondary group below.
            Item {
                id: actionBar
                objectName: "detailActions"
                readonly property bool oneRow: primaryGroup.implicitWidth + 10 + secondaryGroup.implicitWidth <= width
                Layout.fillWidth: true
                implicitHeight: oneRow ? Math.max(primaryGroup.implicitHeight, secondaryGroup.implicitHeight)
                                       : primaryGroup.implicitHeight + 10 + secondaryGroup.implicitHeight

                Row {
                    id: primaryGroup
                    spacing: 10
                    ClipboardActionButton {
                        objectName: "detailCopy"
                        buttonStyle: "primary"
                        text: "Copy Again"
                        systemImage: "doc.on.doc"
                        onClicked: root.model.copyItem(root.item.id, false)
                    }
                    ClipboardActionButton {
                        objectName: "detailPaste"
                        text: "Paste"
                        systemImage: "arrow.down.doc"
                        onClicked: root.model.copyItem(root.item.id, true)
                    }
                }
                Row {
                    id: secondaryGroup
                    objectName: "detailSecondary"
                    spacing: 10
                    x: actionBar.oneRow ? actionBar.width - width : 0
                    y: actionBar.oneRow ? 0 : primaryGroup.implicitHeight + 10
                    ClipboardActionButton {
                        objectName: "detailPin"
                        text: root.isPinned ? "Unpin" : "Pin"
                        systemImage: root.isPinned ? "pin.slash" : "pin"
                        onClicked: root.model.togglePin(root.item.id)
                    }
                    ClipboardActionButton {
                        objectName: "detailShelf"
                        visible: root.model ? root.model.shelfEnabled : false
                        text: "Add to Shelf"
                        systemImage: "tray.and.arrow.down"
                        onClicked: root.model.addToShelf(root.item.id)
                    }
                    ClipboardActionButton {
                        objectName: "detailDelete"
                        buttonStyle: "destructive"
                        text: "Delete"
                        systemImage: "trash"
                        onClicked: root.model.deleteItem(root.item.id)
                    }
                }
            }
        }
    }
}
