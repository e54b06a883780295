// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One block of the command centre's home page: a divider, its title with "More" when it has a
// panel, and its sections, side by side when compact, else one under the other.
ColumnLayout {
    id: root

    // A block as MenuBarContentModel lists it.
    property menuBarBlock block
    property MenuBarContentModel contentModel

    spacing: 12

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TToken.border
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            text: root.block.title
            textFormat: Text.PlainText
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.caption.pixelSize, weight: Font.DemiBold })
            color: TColor.textSecondary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        TButton {
            visible: root.block.hasMore
            buttonStyle: "plain"
            text: "More"
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: SystemTextStyle.caption.pixelSize, weight: Font.Medium })
            Accessible.name: text
            onClicked: root.contentModel.showPanel(root.block.moreModule, root.block.moreKey)
        }
    }

    Loader {
        Layout.fillWidth: true
        sourceComponent: root.block.isCompact ? compactSections : stackedSections
    }

    Component {
        id: compactSections
        // Side by side, centred on one another.
        RowLayout {
            spacing: 8
            Repeater {
                model: root.block.sections
                MenuBarSectionHost {
                    required property menuBarEntry modelData
                    Layout.alignment: Qt.AlignVCenter
                    contentModel: root.contentModel
                    source: modelData.content
                    services: modelData.services
                }
            }
        }
    }

    Component {
        id: stackedSections
        ColumnLayout {
            spacing: 12
            Repeater {
                model: root.block.sections
                MenuBarSectionHost {
                    required property menuBarEntry modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    contentModel: root.contentModel
                    source: modelData.content
                    services: modelData.services
                }
            }
        }
    }
}
