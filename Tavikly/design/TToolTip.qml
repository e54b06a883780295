// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A tool tip drawn on the templates: the text on the raised surface with a hairline border,
// placed above the item it belongs to. Made where it is used (not the style's shared one), and
// shown by its owner through visible. The popup is made the first time the tip shows: most tips
// are never hovered, and a window would otherwise make a popup, its text and its frame for each
// before its first frame. Put it inside its owner, never straight into a layout, where a
// shown item would take a cell.
Item {
    id: root

    property string text
    // Milliseconds from showing to the tip appearing; 0 shows it at once.
    property int delay: 0
    // The popup, from the first time the tip shows.
    property T.ToolTip popup: null

    visible: false
    onVisibleChanged: if (visible && !popup) popup = tipComponent.createObject(root, { parent: root.parent })

    Component {
        id: tipComponent

        T.ToolTip {
            id: tip

            visible: root.visible
            text: root.text
            delay: root.delay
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
                text: tip.text
                font: tip.font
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
    }
}
