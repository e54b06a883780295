// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window's permissions section, and the application's permission help that pane links
// open: the five permissions grouped by how the enabled features use them, one card each.
Item {
    id: root

    required property QtObject environment
    readonly property PermissionCenterModel centre: centreModel

    Accessible.role: Accessible.Pane
    Accessible.name: "Permissions"

    PermissionCenterModel {
        id: centreModel
        environment: root.environment
    }

    TaviklyPageBackground {}

    TScrollView {
        id: scroll
        objectName: "permissionCenterScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        T.ScrollBar.vertical.policy: T.ScrollBar.AlwaysOn
        T.ScrollBar.horizontal.policy: T.ScrollBar.AlwaysOff

        ColumnLayout {
            x: 28
            width: Math.min(860, scroll.availableWidth - 56)
            spacing: 24

            Item { implicitHeight: 4 }

            Text {
                text: "Permissions"
                textFormat: Text.PlainText
                font: TFont.title
                color: TToken.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                TText {
                    Layout.fillWidth: true
                    text: "Every permission is tied to a specific capability. Core Alt-Tab works without Screen Capture."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.body
                    color: TColor.textSecondary
                }
                TranslocationWarningBanner {
                    visible: centreModel.isTranslocated
                }
            }

            Repeater {
                model: centreModel.groups
                delegate: ColumnLayout {
                    id: group
                    required property permissionGroup modelData
                    objectName: "permission-group-" + modelData.usage
                    Layout.fillWidth: true
                    spacing: 12

                    Row {
                        spacing: 6
                        Accessible.role: Accessible.Heading
                        Accessible.name: group.modelData.title

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            systemImage: group.modelData.systemImage
                            size: SystemTextStyle.title2.pixelSize
                            color: TColor.permissionAccent
                        }
                        TText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: group.modelData.title
                            textFormat: Text.PlainText
                            font.family: SystemTextStyle.family
                            font.pixelSize: SystemTextStyle.title2.pixelSize
                            font.bold: true
                            color: TToken.textPrimary
                        }
                    }
                    Repeater {
                        model: group.modelData.rows
                        delegate: PermissionCardView {
                            required property PermissionRowModel modelData
                            row: modelData
                        }
                    }
                }
            }

            Item { implicitHeight: 4 }
        }
    }
}
