// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavikly

// One permission card of the permission centre: what the permission is for, which enabled
// capabilities use it, its state, what grants it on this desktop, and its actions. Everything it
// shows and does is its PermissionRowModel's; the card reads the state once it is shown.
FeatureCard {
    id: root

    required property PermissionRowModel row

    objectName: "permission-card-" + row.usage + "-" + row.kind
    title: row.title
    systemImage: row.symbolName
    tint: TColor.permissionAccent
    Layout.fillWidth: true
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title

    Component.onCompleted: row.refresh()

    // A symbol and a wrapping line of text beside it.
    component SymbolLine: RowLayout {
        id: line
        property string systemImage
        property string text
        property font font: TFont.caption
        property color color: TToken.textSecondary
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            systemImage: line.systemImage
            size: line.font.pixelSize
            color: line.color
        }
        Text {
            Layout.fillWidth: true
            text: line.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: line.font
            color: line.color
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: root.row.purpose
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.body
                    color: TColor.textSecondary
                }
                Repeater {
                    model: root.row.requirements
                    delegate: SymbolLine {
                        required property var modelData
                        systemImage: modelData.systemImage
                        text: modelData.title
                        color: Qt.rgba(TColor.permissionAccent.r, TColor.permissionAccent.g, TColor.permissionAccent.b, 0.88)
                    }
                }
                Text {
                    objectName: "noCapability"
                    visible: root.row.requirements.length === 0
                    text: "No enabled capability currently uses this permission."
                    textFormat: Text.PlainText
                    font: TFont.caption
                    color: TColor.textTertiary
                }
            }
            StatusPill {
                objectName: "permission-status-" + root.row.kind
                Layout.alignment: Qt.AlignTop
                title: root.row.stateLabel
                tone: root.row.stateTone
                Accessible.name: "permission-status-" + root.row.kind
                Accessible.description: title
            }
        }

        SymbolLine {
            objectName: "helpText"
            systemImage: "info.circle.fill"
            text: root.row.helpText
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            TButton {
                id: details
                objectName: "technicalDetails"
                property bool expanded: false
                buttonStyle: "plain"
                leftPadding: 0
                text: (expanded ? "▾ " : "▸ ") + "Technical details"
                Accessible.name: "Technical details"
                hue: THue.graphite
                onClicked: expanded = !expanded
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 4
                visible: details.expanded

                SymbolLine {
                    objectName: "diagnostic"
                    visible: root.row.diagnostic.length > 0
                    systemImage: "stethoscope"
                    text: root.row.diagnostic
                    font: TFont.footnote
                }
                SymbolLine {
                    objectName: "checkedAt"
                    systemImage: "clock"
                    text: root.row.checkedText
                    font: TFont.footnote
                    color: TToken.textTertiary
                }
            }
        }

        SymbolLine {
            objectName: "relaunchMessage"
            visible: root.row.relaunchMessage.length > 0
            systemImage: "arrow.clockwise"
            text: root.row.relaunchMessage
            color: THue.blue.text
        }
        SymbolLine {
            objectName: "stateMessage"
            visible: root.row.stateMessage.length > 0
            systemImage: root.row.stateMessageSymbol
            text: root.row.stateMessage
            color: TColor.caution
        }
        RowLayout {
            Layout.fillWidth: true
            visible: root.row.showsBuildSummary
            spacing: 6

            SymbolImage {
                Layout.alignment: Qt.AlignTop
                systemImage: "app.badge.checkmark"
                size: SystemTextStyle.caption.pixelSize
                color: TColor.textTertiary
            }
            TextEdit {
                objectName: "buildSummary"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                text: root.row.buildSummary
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: SystemTextStyle.caption
                color: TColor.textTertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            HueEnvironment.hue: THue.graphite

            TButton {
                objectName: "primaryAction"
                visible: root.row.showsPrimary
                buttonStyle: "primary"
                text: root.row.primaryTitle
                enabled: root.row.primaryEnabled
                onClicked: root.row.performPrimaryAction()

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    running: visible
                    visible: root.row.isRequesting
                }
            }
            TButton {
                objectName: "openSettings"
                visible: root.row.showsOpenSettings
                buttonStyle: "plain"
                text: "Open System Settings"
                onClicked: root.row.openSystemSettings()
            }
            TButton {
                objectName: "revealApp"
                visible: root.row.showsRevealApp
                buttonStyle: "plain"
                text: "Show App in Finder"
                onClicked: root.row.revealApp()
            }
            TButton {
                objectName: "checkAgain"
                visible: root.row.showsCheckAgain
                buttonStyle: "plain"
                text: "Check Again"
                onClicked: root.row.checkAgain()
            }
            TButton {
                objectName: "askAgain"
                visible: root.row.showsAskAgain
                buttonStyle: "plain"
                text: "Ask Again"
                onClicked: root.row.askAgain()
            }
            TButton {
                objectName: "refresh"
                buttonStyle: "plain"
                text: "Refresh"
                onClicked: root.row.refresh()
            }
            TButton {
                objectName: "testAccess"
                visible: root.row.showsTestAccess
                buttonStyle: "plain"
                text: "Test Access"
                onClicked: root.row.testAccess()
            }
        }
    }
}
