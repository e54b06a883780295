// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The Windows block of the menu-bar extra: a reference card of every window action with the
// shortcut that triggers it (red when its registration failed), a link to the window manager
// page and, while Accessibility is not granted, a warning that leads to the permissions page.
// Rows are not buttons. The links are reported through openSection.
ColumnLayout {
    id: root

    property WindowViewServices services
    readonly property WindowsMenuSectionModel model: sectionModel

    // "windows" or "permissions"; the menu-bar content connects it to its openSection action.
    signal openSection(string section)

    spacing: 12

    WindowsMenuSectionModel {
        id: sectionModel
        services: root.services
    }

    // The Accessibility state is read each time the block comes on screen.
    Component.onCompleted: if (visible) sectionModel.refreshAccessibility()
    onVisibleChanged: if (visible) sectionModel.refreshAccessibility()

    ColumnLayout {
        objectName: "windowsMenuActions"
        Layout.fillWidth: true
        spacing: 4

        Repeater {
            model: sectionModel.rows

            ColumnLayout {
                id: rowBlock
                required property string action
                required property string title
                required property string systemImage
                required property string label
                required property bool isConflicted
                required property string tooltip
                required property string accessibleLabel
                required property bool hasDividerAbove
                Layout.fillWidth: true
                spacing: 0

                Item {
                    objectName: "windowsMenuDivider"
                    visible: rowBlock.hasDividerAbove
                    Layout.fillWidth: true
                    implicitHeight: 9

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: TToken.border
                    }
                }

                RowLayout {
                    objectName: "windowsMenuRow-" + rowBlock.action
                    Layout.fillWidth: true
                    Layout.topMargin: 7
                    Layout.bottomMargin: 7
                    spacing: 10
                    Accessible.role: Accessible.StaticText
                    Accessible.name: rowBlock.accessibleLabel

                    Item {
                        implicitWidth: 22
                        implicitHeight: symbol.height
                        SymbolImage {
                            id: symbol
                            anchors.centerIn: parent
                            systemImage: rowBlock.systemImage
                            size: SystemTextStyle.body.pixelSize
                            color: TToken.textPrimary
                        }
                    }
                    Text {
                        objectName: "windowsMenuRowTitle"
                        text: rowBlock.title
                        textFormat: Text.PlainText
                        font: SystemTextStyle.body
                        color: TToken.textPrimary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 12
                    }
                    Text {
                        id: shortcutLabel
                        objectName: "windowsMenuRowShortcut"
                        readonly property string tooltip: rowBlock.tooltip
                        text: rowBlock.label
                        textFormat: Text.PlainText
                        font.family: SystemTextStyle.monospaceFamily
                        font.pixelSize: SystemTextStyle.body.pixelSize
                        color: rowBlock.isConflicted ? TToken.critical : TColor.textSecondary
                        Accessible.ignored: true

                        HoverHandler { id: labelHover }
                        ToolTip.visible: labelHover.hovered
                        ToolTip.text: tooltip
                    }
                }
            }
        }
    }

    TButton {
        objectName: "windowsMenuOpenManager"
        buttonStyle: "plain"
        text: "Open Window Manager"
        font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.caption.pixelSize, weight: Font.Medium })
        onClicked: root.openSection("windows")
    }

    TButton {
        objectName: "windowsMenuAccessibilityWarning"
        visible: sectionModel.showsAccessibilityWarning
        buttonStyle: "plain"
        Layout.fillWidth: true
        text: "Accessibility needed for window snaps"
        Accessible.description: "Open Permissions"
        onClicked: root.openSection("permissions")

        HoverHandler { id: warningHover }
        ToolTip.visible: warningHover.hovered
        ToolTip.text: "Open Permissions"

        contentItem: Row {
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                systemImage: "exclamationmark.triangle.fill"
                size: SystemTextStyle.caption.pixelSize
                color: TColor.caution
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Accessibility needed for window snaps"
                textFormat: Text.PlainText
                font: SystemTextStyle.caption
                color: TColor.caution
            }
        }
    }
}
