// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The window-management page: what the feature does, whether Accessibility allows it (and how to
// allow it when it does not), one tile per window action with its picture, title and shortcut,
// and the trackpad gestures card. A tile performs its action on the focused window, as its hot
// key would; its chord is changed on it, the display moves' second chords under the grid, and
// "Reset to Default" puts them all back. Without Accessibility the tiles are disabled.
Item {
    id: root

    property WindowViewServices services
    // The window's navigation title while the page is shown.
    readonly property string title: "Window Manager"
    readonly property WindowManagerPageModel model: pageModel

    WindowManagerPageModel {
        id: pageModel
        services: root.services
    }

    // The state is read each time the page is shown, and on the card's two buttons.
    Component.onCompleted: if (visible) pageModel.refreshPermission()
    onVisibleChanged: if (visible) pageModel.refreshPermission()

    TaviklyPageBackground {
    }

    ScrollView {
        id: scroll
        objectName: "windowManagerScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: content.implicitHeight + 56
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: content
            x: 28
            y: 28
            width: scroll.availableWidth - 56
            spacing: 22

            RowLayout {
                objectName: "windowManagerHeader"
                Layout.fillWidth: true

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    TText {
                        Layout.fillWidth: true
                        text: "Move the focused, resizable window using the window manager's public EWMH requests."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: SystemTextStyle.body
                        color: TColor.textSecondary
                    }
                }
                StatusPill {
                    objectName: "windowManagerStatusPill"
                    title: pageModel.statusTitle
                    tone: pageModel.statusTone
                }
            }

            FeatureCard {
                objectName: "windowManagerAccessibilityCard"
                visible: !pageModel.isAccessibilityReady
                title: "Enable Accessibility"
                systemImage: "hand.raised"
                tint: TColor.accentText

                TText {
                    Layout.fillWidth: true
                    text: "Required to read and reposition windows owned by other applications."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: SystemTextStyle.body
                    color: TColor.textSecondary
                }
                RowLayout {
                    Layout.topMargin: 10
                    spacing: 8
                    TButton {
                        objectName: "windowManagerRequestPermission"
                        buttonStyle: "primary"
                        text: "Request Permission"
                        onClicked: pageModel.requestPermission()
                    }
                    TButton {
                        objectName: "windowManagerOpenSystemSettings"
                        text: "Open Permissions"
                        onClicked: pageModel.openSystemSettings()
                    }
                    TButton {
                        objectName: "windowManagerCheckAgain"
                        text: "Check Again"
                        onClicked: pageModel.refreshPermission()
                    }
                }
            }

            GridLayout {
                id: grid
                objectName: "windowManagerActionGrid"
                Layout.fillWidth: true
                columns: ManagerActionTileGrid.columnCount(width)
                columnSpacing: ManagerActionTileGrid.spacing
                rowSpacing: 12

                Repeater {
                    model: pageModel.tiles

                    ManagerActionTile {
                        id: actionTile
                        required property string windowAction
                        required property bool isConflicted
                        required title
                        required caption
                        objectName: "windowManagerTile-" + actionTile.windowAction
                        Layout.fillWidth: true
                        Layout.preferredWidth: ManagerActionTileGrid.columnWidth(grid.width)
                        captionColor: actionTile.isConflicted ? TToken.critical : TColor.textSecondary
                        Accessible.description: actionTile.isConflicted ? "Shortcut conflicts with another app" : ""
                        isSelected: false
                        isInteractive: pageModel.isAccessibilityReady
                        action: () => pageModel.perform(actionTile.windowAction)

                        WindowSnapIcon {
                            action: actionTile.windowAction
                            color: TColor.accentText
                        }

                        // The caption shows the chords; this changes the action's own.
                        chords: ShortcutField {
                            objectName: "windowManagerShortcut-" + actionTile.windowAction
                            identifier: actionTile.windowAction
                            label: actionTile.title
                            showsText: false
                        }
                    }
                }
            }

            // The display moves' second chords.
            Repeater {
                model: pageModel.alternates

                ShortcutRow {
                    required property var modelData
                    objectName: "windowManagerShortcut-" + modelData.identifier
                    identifier: modelData.identifier
                    label: modelData.title
                }
            }

            ShortcutResetButton {
                objectName: "windowManagerShortcutReset"
                identifiers: pageModel.shortcutIdentifiers
            }

            TPanel {
                objectName: "windowManagerGesturesPanel"

                TrackpadGesturesCard {
                    objectName: "trackpadGesturesCard"
                    width: parent ? parent.width : implicitWidth
                    services: root.services
                }
            }
        }
    }
}
