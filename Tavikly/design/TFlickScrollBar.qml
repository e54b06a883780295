// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A vertical scroll bar for a Flickable, drawn on plain items as TScrollBar is drawn on the
// templates, for a view that must load no controls: the same thin rounded thumb in the secondary
// text colour, shown while the view moves or the bar is pointed at and fading after, or always
// when alwaysShown. Dragging the thumb scrolls; pressing the groove brings the thumb's nearer end
// to the pointer, as the templates' bar does. Make it a child of the Flickable itself (parent:
// the view), so that the wheel over it still reaches the view.
Item {
    id: root

    required property Flickable flickable
    property bool alwaysShown: false
    readonly property bool hovered: pointer.containsMouse
    readonly property bool pressed: pointer.pressed
    readonly property bool active: flickable.moving || pressed

    readonly property real padding: 2
    readonly property real groove: height - 2 * padding
    // What the view shows of its content, and where, as shares of the content's height.
    readonly property real size: Math.min(1, flickable.visibleArea.heightRatio)
    readonly property real position: flickable.visibleArea.yPosition
    // The thumb is at least as tall as it is wide; the position is scaled to the room left.
    readonly property real minimumSize: groove > 0 ? thumb.width / groove : 0
    readonly property real visualSize: Math.max(size, minimumSize)
    readonly property real visualPosition: size >= 1 ? 0
        : Math.max(0, Math.min(1 - visualSize, position * (1 - visualSize) / (1 - size)))

    // Scrolls the view so that the thumb's top lies at share of the groove.
    function scrollTo(share) {
        const top = Math.max(0, Math.min(1 - visualSize, share))
        const shown = visualSize >= 1 ? 0 : top * (1 - size) / (1 - visualSize)
        flickable.contentY = flickable.originY + shown * flickable.contentHeight
    }

    x: flickable.width - width
    width: 7 + 2 * padding
    height: flickable.height
    visible: size < 1 || alwaysShown
    Accessible.role: Accessible.ScrollBar

    Rectangle {
        id: thumb
        x: root.padding
        y: root.padding + root.visualPosition * root.groove
        width: 7
        height: root.visualSize * root.groove
        radius: width / 2
        color: TToken.textSecondary
        opacity: root.alwaysShown || ((root.active || root.hovered) && root.size < 1.0) ? (root.pressed ? 0.7 : 0.45) : 0

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }

    MouseArea {
        id: pointer

        // Where on the thumb it was taken, as a share of the groove.
        property real offset

        function share(y) {
            return root.groove > 0 ? (y - root.padding) / root.groove : 0
        }

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: (mouse) => offset = Math.max(0, Math.min(root.visualSize, share(mouse.y) - root.visualPosition))
        onPositionChanged: (mouse) => {
            if (pressed)
                root.scrollTo(share(mouse.y) - offset)
        }
        onReleased: (mouse) => root.scrollTo(share(mouse.y) - offset)
    }
}
