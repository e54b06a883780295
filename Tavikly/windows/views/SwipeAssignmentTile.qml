// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The tile of one swipe direction: the assigned action's picture and title over the gesture's
// caption. A click opens a picker of every window action below the tile; choosing a row reports
// it through select() and closes the picker. The tile stores nothing itself.
ManagerActionTile {
    id: tile

    // Raw values of the direction and of the assigned action.
    property string direction: "left"
    property string assignedAction: "leftHalf"
    property bool includesShift: false
    // Whether the picker is open.
    property bool isPicking: false

    // Called once for every row the user chooses, also for the action already assigned.
    signal select(string action)

    SwipeAssignmentModel {
        id: assignment
        direction: tile.direction
        action: tile.assignedAction
        includesShift: tile.includesShift
    }

    objectName: assignment.identifier
    Accessible.name: assignment.accessibleLabel
    // The action's title stands as the tile's value.
    Accessible.description: assignment.title
    title: assignment.title
    captionColor: TColor.textSecondary
    isSelected: false
    isInteractive: true
    action: () => { tile.isPicking = true }

    onIsPickingChanged: isPicking ? picker.open() : picker.close()

    WindowSnapIcon {
        action: tile.assignedAction
        color: TColor.accentText
    }

    Popup {
        id: picker
        objectName: "swipeActionPicker"
        parent: tile
        // Anchored below the tile's bottom edge.
        y: tile.height + 4
        x: Math.round((tile.width - width) / 2)
        padding: 0
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: tile.isPicking = false

        background: Rectangle {
            radius: 10
            color: TToken.surfaceRaised
            border.width: 1
            border.color: TToken.border
        }

        contentItem: ScrollView {
            implicitWidth: Math.max(220, rows.implicitWidth + 12)
            implicitHeight: Math.min(360, rows.implicitHeight + 12)
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            clip: true

            Column {
                id: rows
                x: 6
                y: 6
                spacing: 2
                width: Math.max(208, implicitWidth)

                Repeater {
                    model: assignment.pickerRows

                    Item {
                        id: pickerRow
                        required property string action
                        required property string title
                        required property bool isCurrent
                        objectName: "swipePickerRow-" + pickerRow.action
                        width: rows.width
                        implicitWidth: rowContent.implicitWidth + 20
                        implicitHeight: rowContent.implicitHeight + 12
                        Accessible.role: Accessible.Button
                        Accessible.name: pickerRow.title
                        Accessible.onPressAction: pickerRow.choose()

                        // The picker closes before the choice is reported: storing it redraws the
                        // card's tiles, this one included.
                        function choose() {
                            const action = pickerRow.action
                            tile.isPicking = false
                            tile.select(action)
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: TColor.accentText
                            opacity: rowArea.containsMouse ? 0.12 : 0
                        }
                        RowLayout {
                            id: rowContent
                            x: 10
                            y: 6
                            width: parent.width - 20
                            spacing: 10

                            WindowSnapIcon {
                                action: pickerRow.action
                                color: TToken.textPrimary
                            }
                            Text {
                                text: pickerRow.title
                                textFormat: Text.PlainText
                                font: SystemTextStyle.body
                                color: TToken.textPrimary
                            }
                            Item { Layout.fillWidth: true }
                            SymbolImage {
                                objectName: "swipePickerCheckmark"
                                visible: pickerRow.isCurrent
                                systemImage: "checkmark"
                                size: 13
                                color: TColor.textSecondary
                            }
                        }
                        MouseArea {
                            id: rowArea
                            objectName: "swipePickerRowButton"
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: pickerRow.choose()
                        }
                    }
                }
            }
        }
    }
}
