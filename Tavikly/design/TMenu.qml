// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A menu drawn on the templates: a raised surface with a hairline border, its entries in a
// column as tall as they need (menus here are short, so it never scrolls). Its entries are
// TMenuItems.
T.Menu {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    topPadding: 4
    bottomPadding: 4
    margins: 0
    overlap: 1

    delegate: TMenuItem {
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.contentModel
        interactive: false
        currentIndex: root.currentIndex
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 26
        radius: 6
        color: TToken.surfaceRaised
        border.color: TToken.border
    }
}
