// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// An icon-only button of the menu-bar panels: the symbol in the secondary text colour in a
// 36 by 36 square, all of which takes clicks, with a tooltip.
T.AbstractButton {
    id: root

    property string systemImage
    property string help

    hoverEnabled: true
    implicitWidth: 36
    implicitHeight: 36
    padding: 0
    Accessible.name: help
    // A screen reader or a switch device presses it as a click does.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.text: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600

    contentItem: Item {
        SymbolImage {
            objectName: "navButtonSymbol"
            anchors.centerIn: parent
            systemImage: root.systemImage
            size: 15
            font.weight: Font.DemiBold
            color: TToken.textSecondary
        }
    }
    background: Item {}
}
