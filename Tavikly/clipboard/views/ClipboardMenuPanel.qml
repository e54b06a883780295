// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The Clipboard panel of the menu-bar extra: the capture row (pause or resume), the ten newest
// entries, scrolling past 280, each copied by its row or opened in its own panel; "No recent
// items" when there are none; and "Open Clipboard", reported through openSection.
ColumnLayout {
    id: root

    property ClipboardViewServices services
    readonly property ClipboardMenuModel model: menuModel

    signal back()
    signal showPanel(string module, string key)
    signal openSection(string section)

    spacing: 12
    HueEnvironment.hue: THue.teal

    ClipboardMenuModel {
        id: menuModel
        services: root.services
        limit: 10
    }

    MenuBarPanelChrome {
        Layout.fillWidth: true
        title: "Clipboard"
        // Anything with a back() function: the panel's own signal.
        actions: root
    }

    T.AbstractButton {
        id: captureRow
        objectName: "clipboardCaptureRow"
        Layout.fillWidth: true
        hoverEnabled: true
        implicitHeight: captureContent.implicitHeight + topPadding + bottomPadding
        leftPadding: 4
        rightPadding: 4
        topPadding: 2
        bottomPadding: 2
        Accessible.name: pill.title + " " + toggleText.text
        // A screen reader or a switch device presses it as a click does.
        Accessible.onPressAction: if (captureRow.enabled) captureRow.clicked()
        onClicked: menuModel.toggleMonitoring()

        contentItem: RowLayout {
            id: captureContent
            spacing: 8
            StatusPill {
                id: pill
                objectName: "clipboardCapturePill"
                title: menuModel.isMonitoring ? "Clipboard on" : "Paused"
                tone: menuModel.isMonitoring ? "positive" : "caution"
            }
            Item { Layout.fillWidth: true }
            Text {
                id: toggleText
                objectName: "clipboardCaptureToggle"
                text: menuModel.isMonitoring ? "Pause" : "Resume"
                textFormat: Text.PlainText
                font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.caption.pixelSize, weight: Font.Medium })
                color: HueEnvironment.hue.text
            }
        }
        background: Rectangle {
            radius: 6
            color: TToken.textPrimary
            opacity: captureRow.down ? 0.12 : (captureRow.hovered ? 0.06 : 0)
        }
    }

    ScrollView {
        id: scroll
        objectName: "clipboardPanelScroll"
        visible: menuModel.rows.count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(280, rows.implicitHeight)
        contentWidth: availableWidth
        contentHeight: rows.implicitHeight
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: rows
            width: scroll.availableWidth
            spacing: 6

            Repeater {
                model: menuModel.rows

                ClipboardMenuRow {
                    required property var model
                    required property int index
                    objectName: "clipboard-panel-" + index
                    Layout.fillWidth: true
                    label: model.label
                    systemImage: model.systemImage
                    showsPinned: model.isPinned
                    onCopyClicked: menuModel.copy(model.id, false)
                    onActionsClicked: root.showPanel("clipboardHistory", menuModel.itemPanelKey(model.id))
                }
            }
        }
    }
    TText {
        objectName: "clipboardPanelEmpty"
        visible: menuModel.rows.count === 0
        text: "No recent items"
        textFormat: Text.PlainText
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }
    TButton {
        objectName: "clipboardPanelOpen"
        text: "Open Clipboard"
        onClicked: root.openSection("clipboard")
    }

    // Keeps the rows at the top when the host makes the panel taller than its content.
    Item { Layout.fillHeight: true }
}
