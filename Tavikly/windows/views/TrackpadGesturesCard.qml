// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// Trackpad window snapping: the switch, the modifier to hold, the swipe assignments of the plain
// and the Shift set, and getting Input Monitoring granted. It draws no background of its own.
ColumnLayout {
    id: root

    property WindowViewServices services
    // The column layout of the three tile grids.
    property var columns: ManagerActionTileGrid
    readonly property TrackpadGesturesCardModel model: cardModel

    spacing: 16

    TrackpadGesturesCardModel {
        id: cardModel
        services: root.services
    }

    Component.onCompleted: cardModel.appeared()
    Component.onDestruction: cardModel.disappeared()

    component TileGrid: GridLayout {
        Layout.fillWidth: true
        columns: root.columns.columnCount(width)
        columnSpacing: root.columns.spacing
        rowSpacing: 12
    }

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
    }

    RowLayout {
        objectName: "gesturesHeader"
        Layout.fillWidth: true
        spacing: 8

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 6

            TText {
                objectName: "gesturesTitle"
                text: "Touchpad Gestures"
                textFormat: Text.PlainText
                font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.title2.pixelSize, weight: Font.Bold })
                color: TToken.textPrimary
            }
            TText {
                objectName: "gesturesSubtitle"
                Layout.fillWidth: true
                text: "Hold a modifier and swipe on the touchpad to snap the focused window. Hold Shift too for a second set of snaps."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: SystemTextStyle.body
                color: TColor.textSecondary
            }
        }
        TSwitch {
            objectName: "gesturesEnabledSwitch"
            Layout.alignment: Qt.AlignTop
            isOn: cardModel.gestureEnabled
            Accessible.name: "Enable"
            onSwitched: (isOn) => cardModel.setGestureEnabled(isOn)
        }
        StatusPill {
            objectName: "gesturesStatusPill"
            Layout.alignment: Qt.AlignTop
            visible: cardModel.gestureEnabled
            title: cardModel.statusTitle
            tone: cardModel.statusTone
        }
    }

    Rectangle {
        id: panel
        objectName: "inputMonitoringPanel"
        visible: cardModel.showsPanel
        Layout.fillWidth: true
        implicitHeight: panelContent.implicitHeight + 24
        radius: 10
        color: Qt.rgba(TColor.caution.r, TColor.caution.g, TColor.caution.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(TColor.caution.r, TColor.caution.g, TColor.caution.b, 0.35)

        readonly property color labelColor: cardModel.panelLabelIsBlue ? TColor.accentText : TColor.caution

        ColumnLayout {
            id: panelContent
            x: 12
            y: 12
            width: panel.width - 24
            spacing: 10

            Row {
                spacing: 6
                SymbolImage {
                    objectName: "inputMonitoringPanelSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    systemImage: cardModel.panelSymbol
                    size: 12
                    color: panel.labelColor
                }
                TText {
                    objectName: "inputMonitoringPanelLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: cardModel.panelLabel
                    textFormat: Text.PlainText
                    font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.subheadline.pixelSize, weight: Font.DemiBold })
                    color: panel.labelColor
                }
            }
            TText {
                Layout.fillWidth: true
                text: "Required when touchpad swipe gestures are enabled to detect swipes while a modifier key is held."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: SystemTextStyle.caption
                color: TColor.textSecondary
            }
            TText {
                objectName: "inputMonitoringNote"
                Layout.fillWidth: true
                visible: text.length > 0
                text: cardModel.note
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: SystemTextStyle.caption
                color: cardModel.noteIsBlue ? TColor.accentText : TColor.caution
            }
            RowLayout {
                visible: cardModel.showsBuildSummary
                Layout.fillWidth: true
                spacing: 5
                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    systemImage: "app.badge.checkmark"
                    size: 10
                    color: TToken.textTertiary
                }
                // Shown verbatim and selectable: it names the running build and its path.
                TextEdit {
                    objectName: "inputMonitoringBuildSummary"
                    Layout.fillWidth: true
                    text: cardModel.buildSummary
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Qt.font({ family: SystemTextStyle.family, pixelSize: 9 })
                    color: TToken.textTertiary
                    // Read as static text, as the permission card reads its build summary.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            RowLayout {
                spacing: 8
                TButton {
                    objectName: "inputMonitoringPrimaryButton"
                    buttonStyle: "primary"
                    text: cardModel.primaryButtonTitle
                    enabled: !cardModel.isRequestingInputMonitoring
                    onClicked: cardModel.pressPrimaryButton()

                    BusyIndicator {
                        objectName: "inputMonitoringProgress"
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        running: visible
                        visible: cardModel.isRequestingInputMonitoring
                    }
                }
                TButton {
                    objectName: "inputMonitoringSecondButton"
                    text: cardModel.secondButtonTitle
                    onClicked: cardModel.pressSecondButton()
                }
                TButton {
                    objectName: "inputMonitoringCheckAgain"
                    text: "Check Again"
                    onClicked: cardModel.checkAgain()
                }
            }
        }
    }

    SectionTitle {
        visible: cardModel.gestureEnabled
        text: "Modifier"
    }
    TileGrid {
        objectName: "gesturesModifierGrid"
        visible: cardModel.gestureEnabled

        Repeater {
            model: cardModel.modifierTiles

            ManagerActionTile {
                id: modifierTile
                required property string preset
                required property string systemImage
                required title
                required caption
                required isSelected
                objectName: "gesturesModifier-" + modifierTile.preset
                Layout.fillWidth: true
                Layout.preferredWidth: root.columns.columnWidth(parent ? parent.width : width)
                captionColor: TColor.textSecondary
                isInteractive: true
                action: () => cardModel.chooseModifier(modifierTile.preset)

                SymbolImage {
                    systemImage: modifierTile.systemImage
                    size: 16
                    color: TColor.accentText
                }
            }
        }
    }

    SectionTitle {
        visible: cardModel.gestureEnabled
        text: "Swipes"
    }
    TileGrid {
        objectName: "gesturesSwipeGrid"
        visible: cardModel.gestureEnabled

        Repeater {
            model: cardModel.swipeTiles

            SwipeAssignmentTile {
                id: swipeTile
                required direction
                required assignedAction
                required caption
                required includesShift
                Layout.fillWidth: true
                Layout.preferredWidth: root.columns.columnWidth(parent ? parent.width : width)
                onSelect: (action) => cardModel.assignSwipe(swipeTile.direction, swipeTile.includesShift, action)
            }
        }
    }

    SectionTitle {
        visible: cardModel.gestureEnabled
        text: "With Shift"
    }
    TileGrid {
        objectName: "gesturesShiftSwipeGrid"
        visible: cardModel.gestureEnabled

        Repeater {
            model: cardModel.shiftSwipeTiles

            SwipeAssignmentTile {
                id: shiftSwipeTile
                required direction
                required assignedAction
                required caption
                required includesShift
                Layout.fillWidth: true
                Layout.preferredWidth: root.columns.columnWidth(parent ? parent.width : width)
                onSelect: (action) => cardModel.assignSwipe(shiftSwipeTile.direction, shiftSwipeTile.includesShift, action)
            }
        }
    }
}
