// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The notch's clipboard page: every item, newest first, under "Clipboard" and the count. A row
// puts its item back on the clipboard and says so with a "Copied" banner, or with the error's
// own text when that fails. The list makes only the rows in sight, so a copy adds one row and the
// history may be long: the page's scroll view scrolls this list itself.
ListView {
    id: root

    property ClipboardViewServices services

    readonly property real rowHeight: 56
    readonly property font caption2: SystemTextStyle.caption
    // Clear of the scroll indicator at the trailing edge.
    readonly property real rowWidth: Math.max(0, width - 10)

    clip: true
    spacing: 4
    boundsBehavior: Flickable.StopAtBounds
    model: clipboard.rows

    NotchClipboardModel {
        id: clipboard
        services: root.services
    }

    header: Column {
        width: root.rowWidth
        spacing: 4
        bottomPadding: clipboard.count > 0 ? 4 : 0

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
    }

    delegate: T.AbstractButton {
        id: row
        required property var modelData
        required property int index
        objectName: "clipboardPageRow" + index
        width: root.rowWidth
        height: root.rowHeight
        padding: 0
        text: modelData.preview
        Accessible.role: Accessible.Button
        Accessible.name: modelData.preview
        Accessible.onPressAction: row.clicked()
        background: Item {}
        onClicked: clipboard.copyFromPage(modelData.id)

        contentItem: ClipboardItemRow {
            item: row.modelData
            isSelected: false
            compact: true
            onNotch: true
        }
    }
}
