// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The tile of one running module: a header band in the module's hue with its chip, title,
// status pill and switch, then its job line, the notch pieces (notch tile only), the module's
// own summary and one button. The properties are the dashboard model's roles; the tile holds no
// state and reports clicks to the page.
TPanel {
    id: root

    required property string moduleId
    required property string title
    required property string jobLine
    required property string systemImage
    required property string hue
    required property string status
    required property string statusTone
    // "openPermissions", "primaryAction" or empty for none.
    required property string button
    required property string buttonTitle
    required property string buttonHelp
    required property url accessory
    required property QtObject services
    required property var pieces
    readonly property HueColors hueColors: THue.named(hue) ?? THue.graphite

    signal switched(bool isOn)
    signal buttonClicked()
    signal pieceSwitched(string piece, bool isOn)
    signal swapped(string piece)

    objectName: "dashboard-module-" + moduleId
    raised: false
    padding: 0
    radius: 14
    fillsHeight: false
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName
    Accessible.description: title

    ColumnLayout {
        width: root.contentWidth
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 32

            // The band takes the panel's top corners; the panel's border stays visible around it.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                anchors.bottomMargin: 0
                radius: root.radius - 1
                color: root.hueColors.sceneTop
            }
            Rectangle {
                x: 1
                width: parent.width - 2
                y: parent.height - height
                height: parent.height / 2
                color: root.hueColors.sceneTop
            }

            RowLayout {
                id: header
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                TIconChip {
                    systemImage: root.systemImage
                    hue: root.hueColors
                    size: "large"
                }
                // Placed by plain bindings rather than a layout: a width cap that changes while
                // the row lays itself out is missed by a nested layout, cutting the pill short.
                Item {
                    Layout.fillWidth: true
                    implicitWidth: Math.max(tileTitle.implicitWidth, tileStatus.implicitWidth)
                    implicitHeight: tileStatus.y + tileStatus.height

                    Text {
                        id: tileTitle
                        objectName: "dashboardTileTitle"
                        width: parent.width
                        text: root.title
                        textFormat: Text.PlainText
                        font: TFont.headline
                        color: TToken.textPrimary
                        elide: Text.ElideRight
                    }
                    TStatusPill {
                        id: tileStatus
                        objectName: "dashboardTileStatus"
                        y: tileTitle.height + 4
                        width: Math.min(implicitWidth, parent.width)
                        title: root.status
                        tone: root.statusTone
                    }
                }
                Item {
                    Layout.minimumWidth: 12
                }
                TSwitch {
                    objectName: "dashboardTileSwitch"
                    // Only running modules have tiles.
                    isOn: true
                    tint: root.hueColors.text
                    text: root.title
                    Accessible.name: root.title
                    onSwitched: (isOn) => root.switched(isOn)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12

            TText {
                Layout.fillWidth: true
                text: root.jobLine
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TFont.body
                color: TToken.textSecondary
            }
            ColumnLayout {
                objectName: "dashboardNotchPieces"
                Layout.fillWidth: true
                visible: root.pieces.length > 0
                spacing: 8

                Repeater {
                    model: root.pieces

                    NotchPieceRow {
                        required property notchModuleRow modelData
                        Layout.fillWidth: true
                        piece: modelData
                        onSwapped: root.swapped(modelData.id)
                        onSwitched: (isOn) => root.pieceSwitched(modelData.id, isOn)
                    }
                }
            }
            ModuleViewHost {
                objectName: "dashboardTileSummary"
                Layout.fillWidth: true
                visible: root.accessory.toString().length > 0
                source: root.accessory
                services: root.services
            }
            TButton {
                id: tileButton
                objectName: "dashboardTileButton"
                visible: root.button.length > 0
                buttonStyle: "secondary"
                text: root.buttonTitle
                onClicked: root.buttonClicked()

                TToolTip {
                    objectName: "dashboardTileHelp"
                    visible: tileButton.hovered && root.buttonHelp.length > 0
                    text: root.buttonHelp
                }
            }
        }
    }
}
