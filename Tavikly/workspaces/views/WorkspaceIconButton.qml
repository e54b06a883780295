// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// An icon-only button of the workspace editor, named for assistive technology by its help text;
// a destructive one draws its symbol in the critical colour.
T.AbstractButton {
    id: root

    property string systemImage
    property string help
    property bool destructive: false

    hoverEnabled: true
    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    Accessible.name: help
    // A screen reader or a switch device presses it as a click does.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.text: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            systemImage: root.systemImage
            size: 17
            color: root.destructive ? TToken.critical : TToken.textSecondary
        }
    }
    background: Rectangle {
        radius: 6
        color: TToken.textPrimary
        opacity: root.down ? 0.12 : (root.hovered ? 0.06 : 0)
    }
}
