// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// A text field drawn with the tokens: bordered, or plain (no frame) for an inline title.
TextField {
    id: root

    property bool plain: false

    font: TFont.body
    color: TToken.textPrimary
    placeholderTextColor: TToken.textSecondary
    selectionColor: HueEnvironment.hue.fill
    selectedTextColor: HueEnvironment.hue.onFill
    leftPadding: plain ? 0 : 8
    rightPadding: plain ? 0 : 8
    topPadding: 6
    bottomPadding: 6

    background: Rectangle {
        visible: !root.plain
        radius: 6
        color: TToken.surface
        border.width: 1
        border.color: root.activeFocus ? HueEnvironment.hue.fill : TToken.border
    }
}
