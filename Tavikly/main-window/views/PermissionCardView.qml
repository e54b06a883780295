// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One permission card of the permission centre: what the permission is for, which enabled
// capabilities use it, its state, what grants it on this desktop, and its actions. Everything it
// shows and does is its PermissionRowModel's; the card reads the state once it is shown.
TPanel {
    id: root

    required property PermissionRowModel row

    objectName: "permission-card-" + row.usage + "-" + row.kind
    raised: false
    padding: 16
    radius: 14
    fillsHeight: false
    Layout.fillWidth: true
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title

    Component.onCompleted: row.refresh()

    // A symbol and a line of text beside it that wraps to the width it is given.
    component SymbolLine: Item {
        id: line
        property string systemImage
        property string text
        property font font: TFont.caption
        property color color: TToken.textSecondary
        width: parent ? parent.width : 0
        implicitHeight: Math.max(symbol.height, label.implicitHeight)
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        SymbolImage {
            id: symbol
            y: 1
            systemImage: line.systemImage
            size: line.font.pixelSize
            color: line.color
        }
        TText {
            id: label
            x: symbol.width + 6
            width: Math.max(0, line.width - x)
            text: line.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: line.font
            color: line.color
        }
    }

    // The feature card's look (its title and tinted symbol above the content), drawn with
    // positioners throughout: a wrapping text's height follows its width, which positioners take
    // in at once, where nested layouts made by a Repeater were left unarranged.
    Column {
        id: body
        width: root.contentWidth
        spacing: 10

        Row {
            objectName: "featureCardHeader"
            spacing: 6
            bottomPadding: 4

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                systemImage: root.row.symbolName
                size: TFont.headline.pixelSize
                color: TColor.permissionAccent
            }
            Text {
                objectName: "featureCardTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.title
                textFormat: Text.PlainText
                font: TFont.headline
                color: TToken.textPrimary
            }
        }

        Item {
            width: body.width
            height: Math.max(header.height, pill.height)

            Column {
                id: header
                width: Math.max(0, parent.width - pill.width - 16)
                spacing: 6

                TText {
                    width: header.width
                    text: root.row.purpose
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.body
                    color: TColor.textSecondary
                }
                Repeater {
                    model: root.row.requirements
                    delegate: SymbolLine {
                        required property permissionRequirementItem modelData
                        systemImage: modelData.systemImage
                        text: modelData.title
                        color: Qt.rgba(TColor.permissionAccent.r, TColor.permissionAccent.g, TColor.permissionAccent.b, 0.88)
                    }
                }
                TText {
                    objectName: "noCapability"
                    width: header.width
                    visible: root.row.requirements.length === 0
                    text: "No enabled capability currently uses this permission."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.caption
                    color: TColor.textTertiary
                }
            }
            StatusPill {
                id: pill
                objectName: "permission-status-" + root.row.kind
                anchors.right: parent.right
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

        Column {
            width: body.width
            spacing: 4

            Text {
                id: details
                objectName: "technicalDetails"
                property bool expanded: false
                text: (expanded ? "▾ " : "▸ ") + "Technical details"
                textFormat: Text.PlainText
                font: TFont.footnote
                color: TToken.textSecondary
                Accessible.role: Accessible.Button
                Accessible.name: "Technical details"
                Accessible.onPressAction: expanded = !expanded

                TapHandler { onTapped: details.expanded = !details.expanded }
            }
            Column {
                width: body.width
                topPadding: 4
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
        // Made only while there is a message, so its symbol is never an empty name.
        Loader {
            width: body.width
            active: root.row.stateMessage.length > 0
            visible: active
            sourceComponent: SymbolLine {
                objectName: "stateMessage"
                systemImage: root.row.stateMessageSymbol
                text: root.row.stateMessage
                color: TColor.caution
            }
        }
        Item {
            width: body.width
            height: buildSummary.height
            visible: root.row.showsBuildSummary

            SymbolImage {
                y: 1
                systemImage: "app.badge.checkmark"
                size: SystemTextStyle.caption.pixelSize
                color: TColor.textTertiary
            }
            TextEdit {
                id: buildSummary
                objectName: "buildSummary"
                x: SystemTextStyle.caption.pixelSize + 6
                width: Math.max(0, parent.width - x)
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
            width: body.width
            spacing: 8
            HueEnvironment.hue: THue.graphite

            TButton {
                objectName: "primaryAction"
                visible: root.row.showsPrimary
                buttonStyle: "primary"
                text: root.row.primaryTitle
                enabled: root.row.primaryEnabled
                onClicked: root.row.performPrimaryAction()

                TBusyIndicator {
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
                text: "Open Permissions"
                onClicked: root.row.openSystemSettings()
            }
            TButton {
                objectName: "revealApp"
                visible: root.row.showsRevealApp
                buttonStyle: "plain"
                text: "Show App in File Manager"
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
