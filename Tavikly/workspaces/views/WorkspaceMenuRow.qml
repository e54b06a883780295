// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// A workspace in the menu-bar extra: a plain button, the play symbol and the name, leading-aligned
// over the full width. Pressing it launches the workspace.
T.AbstractButton {
    id: root

    // The menu model's "name" role.
    required property string name

    hoverEnabled: true
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    leftPadding: 6
    rightPadding: 6
    topPadding: 4
    bottomPadding: 4
    Accessible.name: name
    // A screen reader or a switch device presses it as a click does.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: RowLayout {
        id: label
        spacing: 6
        SymbolImage {
            systemImage: "play.fill"
            size: 13
            color: HueEnvironment.hue.text
        }
        Text {
            objectName: "workspaceMenuRowName"
            Layout.fillWidth: true
            text: root.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
    }
    background: Rectangle {
        radius: 6
        color: TToken.textPrimary
        opacity: root.down ? 0.12 : (root.hovered ? 0.06 : 0)
    }
}
