// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The home page's clipboard card: "Recent" with the number of items, which opens the clipboard
// page, over as many of the newest items as the card's height holds (one per 20 points, five at
// most). A row puts its item back on the clipboard; if that fails, nothing is said. The notch
// hosts it on its home page with the clipboard page's services and opens the page on request.
Item {
    id: root

    property ClipboardViewServices services

    //! The header was pressed: the host shows the clipboard page.
    signal pageRequested()

    readonly property font caption2: SystemTextStyle.caption

    NotchClipboardModel {
        id: clipboard
        services: root.services
    }

    Column {
        anchors.fill: parent
        spacing: 4

        T.AbstractButton {
            id: header
            objectName: "tavik-notch-clipboard-open"
            width: parent.width
            implicitHeight: headerRow.implicitHeight
            padding: 0
            text: "Recent"
            Accessible.role: Accessible.Button
            Accessible.name: "Recent"
            Accessible.description: "Shows full clipboard history"
            Accessible.onPressAction: header.clicked()
            background: Item {}
            onClicked: root.pageRequested()

            contentItem: Item {
                implicitHeight: headerRow.implicitHeight
                Row {
                    id: headerRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        systemImage: "clipboard.fill"
                        size: 11
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Recent"
                        textFormat: Text.PlainText
                        font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })
                        color: "white"
                        Accessible.ignored: true
                    }
                }
                Rectangle {
                    objectName: "clipboardCountBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.1)
                    Accessible.ignored: true
                    Text {
                        id: badgeText
                        objectName: "clipboardCount"
                        anchors.centerIn: parent
                        text: clipboard.count
                        textFormat: Text.PlainText
                        font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })
                        color: Qt.rgba(1, 1, 1, 0.7)
                        Accessible.ignored: true
                    }
                }
            }
        }

        Item {
            id: body
            width: parent.width
            height: Math.max(0, root.height - header.height - 4)

            TText {
                objectName: "clipboardCardEmpty"
                visible: clipboard.count === 0
                width: parent.width
                height: Math.max(40, implicitHeight)
                text: "Copied items appear here"
                textFormat: Text.PlainText
                font: root.caption2
                color: Qt.rgba(1, 1, 1, 0.42)
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
            }

            // Only the rows that fit are made, and a copy adds one row rather than making them all again.
            ListView {
                id: cardRows
                objectName: "clipboardCardRows"
                readonly property int shown: clipboard.clipboardRowCount(body.height)
                visible: clipboard.count > 0
                width: parent.width
                height: shown * 17 + (shown - 1) * spacing
                spacing: 3
                interactive: false
                clip: true
                cacheBuffer: 0
                model: clipboard.rows

                delegate: T.AbstractButton {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property string line: clipboard.singleLine(modelData.preview)
                    objectName: "clipboardCardRow" + index
                    width: cardRows.width
                    height: 17
                    padding: 0
                    text: line
                    Accessible.role: Accessible.Button
                    Accessible.name: line
                    Accessible.onPressAction: row.clicked()
                    background: Item {}
                    onClicked: clipboard.copyFromCard(modelData.id)

                    contentItem: Row {
                        spacing: 6
                        Item {
                            width: 14
                            height: 17
                            SymbolImage {
                                anchors.centerIn: parent
                                systemImage: row.modelData.systemImage
                                size: 10
                                color: "#0a84ff"
                            }
                        }
                        Text {
                            objectName: "clipboardCardRowText"
                            width: row.width - 20
                            height: 17
                            verticalAlignment: Text.AlignVCenter
                            text: row.line
                            textFormat: Text.PlainText
                            font: root.caption2
                            color: "white"
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
