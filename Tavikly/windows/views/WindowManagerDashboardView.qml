// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The window-management module's quick buttons on the dashboard: left half, maximise and right
// half, whatever the shortcuts. Each shows only its symbol, with the title as its tooltip.
RowLayout {
    id: root

    property WindowViewServices services

    Repeater {
        model: ["leftHalf", "maximize", "rightHalf"]

        TButton {
            id: button
            required property string modelData
            objectName: "windowDashboardButton-" + modelData
            Layout.fillWidth: true
            text: WindowActionInfo.title(modelData)
            onClicked: if (root.services) root.services.performWindowAction(modelData)

            HoverHandler { id: hover }
            TToolTip {
                objectName: "windowDashboardButtonHelp"
                visible: hover.hovered
                text: button.text
            }

            contentItem: Item {
                implicitWidth: 16
                implicitHeight: 16
                SymbolImage {
                    anchors.centerIn: parent
                    systemImage: WindowActionInfo.systemImage(button.modelData)
                    size: 16
                    color: TToken.textPrimary
                }
            }
        }
    }
}
