// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A soft drop shadow behind a rounded rectangle of the parent's size: stacked translucent
// outlines growing step by step over the blur radius, so density falls off towards the edge.
Item {
    id: root

    property real cornerRadius: 0
    property int blurRadius: 3
    property real offsetX: 0
    property real offsetY: 0
    property real strength: 0.05

    readonly property int layers: Math.max(1, blurRadius)
    // Per-layer opacity such that all layers together reach the given strength.
    readonly property real layerOpacity: 1 - Math.pow(1 - strength, 1 / layers)

    anchors.fill: parent
    visible: strength > 0

    Repeater {
        model: root.layers

        Rectangle {
            required property int index
            // From half the radius inside the outline to the full radius outside it.
            readonly property real grow: root.layers > 1 ? -root.blurRadius / 2 + index * 1.5 * root.blurRadius / (root.layers - 1) : 0

            x: root.offsetX - grow
            y: root.offsetY - grow
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: Math.max(0, root.cornerRadius + grow)
            // The shadow colour is black; only its strength varies.
            color: Qt.rgba(0, 0, 0, root.layerOpacity)
        }
    }
}
