// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// The popup of a TToolTip, drawn on the templates: the tip's text on the raised surface with a
// hairline border, above the item the tip belongs to. The tip makes it the first time it shows
// and keeps it, bound to the tip's text, delay and visibility.
T.ToolTip {
    id: root

    // The TToolTip this popup shows.
    required property TToolTip tip

    visible: tip.visible
    text: tip.text
    delay: tip.delay
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 6
    leftPadding: 8
    rightPadding: 8
    font: TFont.caption
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: root.text
        font: root.font
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: TToken.textPrimary
    }

    background: Rectangle {
        radius: 4
        color: TToken.surfaceRaised
        border.color: TToken.border
    }
}
