// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Design
import Tavikly.Shelf

// The files tray page: the shelf's items as a strip of tiles beside the two drop-target cards,
// or, with an empty shelf, the two cards large over a line on what the tray is for. Tiles are
// picked by a tap; the header then acts on the pick. Every change goes through the shelf.
Item {
    id: root

    property TrayPageServices services

    objectName: "tavik-notch-tray"
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName
    //! The notch's view state, which keeps the pick (its selectedShelfItems).
    property QtObject viewState

    TrayPageModel {
        id: trayModel
        services: root.services
        // The pick lives in the notch's view state, so it outlasts a change of page.
        selection: root.viewState ? root.viewState.selectedShelfItems : []
        onSelectionChanged: {
            if (root.viewState && String(root.viewState.selectedShelfItems) !== String(selection))
                root.viewState.selectedShelfItems = selection
        }
    }

    // A header button: its title on a faint capsule.
    component HeaderButton: T.AbstractButton {
        id: button
        leftPadding: 8
        rightPadding: 8
        topPadding: 3
        bottomPadding: 3
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.name: text
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.10)
        }
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: SystemTextStyle.family
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }

    // The empty tray: two large cards, then what the tray is for.
    Column {
        objectName: "trayEmptyState"
        anchors.fill: parent
        visible: trayModel.isEmpty
        spacing: 8

        Row {
            id: largeCards
            width: parent.width
            height: 80
            topPadding: 16
            spacing: 8
            readonly property real cardWidth: (width - spacing) / 2
            NotchDropTargetCard {
                width: largeCards.cardWidth
                height: 64
                target: "tray"
                icon: "folder.badge.plus"
                title: "Files Tray"
                subtitle: "Drop files here"
                prominent: true
                highlightedTarget: trayModel.highlightedDropTarget
            }
            NotchDropTargetCard {
                width: largeCards.cardWidth
                height: 64
                target: "airDrop"
                icon: "dot.radiowaves.left.and.right"
                title: "Nearby Sharing"
                subtitle: "Share nearby"
                available: trayModel.nearbySharingAvailable
                highlightedTarget: trayModel.highlightedDropTarget
            }
        }
        Column {
            width: parent.width
            spacing: 4
            TText {
                text: "Saved files"
                textFormat: Text.PlainText
                font.family: SystemTextStyle.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            TText {
                width: parent.width
                text: "Your recently saved files appear here."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: SystemTextStyle.family
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.62)
            }
        }
    }

    // The tray with items: two small cards in a column beside the header and the tiles.
    Row {
        objectName: "trayListState"
        anchors.fill: parent
        anchors.topMargin: 10
        visible: !trayModel.isEmpty
        spacing: 8

        Column {
            id: smallCards
            width: 92
            height: parent.height
            spacing: 6
            readonly property real cardHeight: (height - spacing) / 2
            NotchDropTargetCard {
                width: parent.width
                height: smallCards.cardHeight
                target: "tray"
                icon: "folder.badge.plus"
                title: "Add"
                prominent: true
                compact: true
                highlightedTarget: trayModel.highlightedDropTarget
            }
            NotchDropTargetCard {
                width: parent.width
                height: smallCards.cardHeight
                target: "airDrop"
                icon: "dot.radiowaves.left.and.right"
                title: "Nearby Sharing"
                compact: true
                available: trayModel.nearbySharingAvailable
                highlightedTarget: trayModel.highlightedDropTarget
            }
        }

        Column {
            id: contentColumn
            width: parent.width - smallCards.width - parent.spacing
            height: parent.height
            spacing: 6

            Row {
                objectName: "trayHeader"
                width: parent.width
                height: 18
                spacing: 8

                TText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Saved files"
                    textFormat: Text.PlainText
                    font.family: SystemTextStyle.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                Rectangle {
                    objectName: "trayCountBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: countLabel.implicitWidth + 12
                    height: countLabel.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.10)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: trayModel.countAccessibilityLabel
                    Text {
                        id: countLabel
                        anchors.centerIn: parent
                        text: trayModel.countText
                        textFormat: Text.PlainText
                        font.family: SystemTextStyle.family
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.70)
                        Accessible.ignored: true
                    }
                }
                // What the header offers sits at the trailing end.
                Item {
                    width: Math.max(0, contentColumn.width - x - parent.spacing - headerActions.width)
                    height: 1
                }
                Row {
                    id: headerActions
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    HeaderButton {
                        objectName: "trayClear"
                        visible: !trayModel.isSelecting
                        text: "Clear"
                        TToolTip {
                            text: "Remove every unpinned file from the tray. The files themselves are not deleted."
                            visible: parent.hovered
                            delay: 800
                        }
                        onClicked: trayModel.clear()
                    }
                    TText {
                        objectName: "traySelectedCount"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: trayModel.isSelecting
                        text: trayModel.selectedText
                        textFormat: Text.PlainText
                        font.family: SystemTextStyle.family
                        font.pixelSize: 10
                        color: Qt.rgba(1, 1, 1, 0.60)
                    }
                    HeaderButton {
                        objectName: "traySendNearby"
                        visible: trayModel.isSelecting
                        text: "Nearby Sharing"
                        onClicked: trayModel.sendSelectionNearby()
                    }
                    HeaderButton {
                        objectName: "trayRemoveSelected"
                        visible: trayModel.isSelecting
                        text: "Remove"
                        onClicked: trayModel.removeSelection()
                    }
                    HeaderButton {
                        objectName: "trayDone"
                        visible: trayModel.isSelecting
                        text: "Done"
                        onClicked: trayModel.endSelection()
                    }
                }
            }

            Text {
                objectName: "trayNotice"
                width: parent.width
                visible: text !== ""
                text: trayModel.notice
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: SystemTextStyle.family
                font.pixelSize: 10
                color: Qt.rgba(1, 1, 1, 0.74)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Flickable {
                id: strip
                objectName: "trayTileStrip"
                width: parent.width
                height: Math.max(0, parent.height - y)
                contentWidth: tiles.width
                contentHeight: tiles.height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: tiles
                    // Room for a tile's remove button, which stands out above it.
                    topPadding: 2
                    spacing: 8
                    Repeater {
                        model: trayModel
                        delegate: NotchShelfTile {
                            id: tile
                            required itemId
                            required kind
                            required title
                            required value
                            required url
                            required thumbnailSource
                            required property bool selected
                            objectName: "trayTile-" + title
                            pageModel: trayModel
                            isSelected: selected
                            onToggleSelection: trayModel.toggleSelection(itemId)
                            onRemove: trayModel.remove(itemId)
                            // A window of its own: the notch is too small to hold the menu.
                            onMenuRequested: (position, focusFirstEntry) => trayModel.openMenu(itemId, tile, position, focusFirstEntry)
                        }
                    }
                }
            }
        }
    }
}
