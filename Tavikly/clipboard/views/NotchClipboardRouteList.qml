// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The notch's clipboard page: every item, newest first, under "Clipboard" and the count. A row
// puts its item back on the clipboard and says so with a "Copied" banner, or with the error's
// own text when that fails. Only the rows near what the page's scroll view shows are drawn; the
// others keep their place and their spoken name.
Item {
    id: root

    property ClipboardViewServices services

    readonly property real rowHeight: 56
    readonly property font caption2: SystemTextStyle.caption
    //! The scroll view's flickable the page lies in, if any: rows are drawn only near its view.
    readonly property var viewport: findViewport()

    function findViewport() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.contentY !== undefined && item.flickableDirection !== undefined)
                return item
        }
        return null
    }

    implicitHeight: content.implicitHeight
    height: implicitHeight

    NotchClipboardModel {
        id: clipboard
        services: root.services
    }

    Column {
        id: content
        // Clear of the scroll indicator at the trailing edge.
        width: Math.max(0, root.width - 10)
        spacing: 4

        Item {
            objectName: "clipboardPageHeader"
            width: parent.width
            height: Math.max(title.implicitHeight, count.implicitHeight)
            TText {
                id: title
                objectName: "clipboardPageTitle"
                text: "Clipboard"
                textFormat: Text.PlainText
                font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })
                color: Qt.rgba(1, 1, 1, 0.58)
            }
            // What the last press did ("Copied"), said in the notch itself: the main window,
            // where banners show, may be closed.
            Text {
                objectName: "clipboardPageNotice"
                anchors.left: title.right
                anchors.leftMargin: 8
                anchors.right: count.left
                anchors.rightMargin: 8
                anchors.baseline: title.baseline
                visible: text !== ""
                text: clipboard.notice
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: SystemTextStyle.caption2Semibold
                color: clipboard.noticeIsError ? "#ff6961" : "#30d158"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            TText {
                id: count
                objectName: "clipboardPageCount"
                anchors.right: parent.right
                text: clipboard.count
                textFormat: Text.PlainText
                font: root.caption2
                color: Qt.rgba(1, 1, 1, 0.42)
            }
        }

        TText {
            objectName: "clipboardPageEmpty"
            visible: clipboard.count === 0
            width: parent.width
            topPadding: 2
            text: "Nothing copied yet"
            textFormat: Text.PlainText
            font: root.caption2
            color: Qt.rgba(1, 1, 1, 0.42)
        }

        Repeater {
            model: clipboard.rows

            T.AbstractButton {
                id: row
                required property var modelData
                required property int index
                readonly property real rowTop: y
                readonly property bool near: !root.viewport
                    || (rowTop + height > root.viewport.contentY - root.viewport.height
                        && rowTop < root.viewport.contentY + 2 * root.viewport.height)
                objectName: "clipboardPageRow" + index
                width: content.width
                height: root.rowHeight
                padding: 0
                text: modelData.preview
                Accessible.role: Accessible.Button
                Accessible.name: modelData.preview
                Accessible.onPressAction: row.clicked()
                background: Item {}
                onClicked: clipboard.copyFromPage(modelData.id)

                contentItem: Loader {
                    active: row.near
                    sourceComponent: ClipboardItemRow {
                        item: row.modelData
                        isSelected: false
                        compact: true
                        onNotch: true
                    }
                }
            }
        }
    }
}
