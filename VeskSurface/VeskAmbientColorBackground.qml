// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts

// The soft wash painted behind the expanded content while an ambient colour is published: the
// colour from the top edge to the bottom through four evenly spaced stops at falling opacity. It
// takes all the space it is offered (its parent's size unless given a size or anchors, or all
// of a layout cell) and no input: it has no handlers, so presses, clicks and hovering reach
// whatever lies beneath.
Item {
    id: root

    property color color: "transparent"

    // Implicit, so that a size or anchors the host gives take over without a fight.
    implicitWidth: parent ? parent.width : 0
    implicitHeight: parent ? parent.height : 0
    // In a layout it asks for nothing and takes the room that is left.
    Layout.preferredWidth: 0
    Layout.preferredHeight: 0
    Layout.fillWidth: true
    Layout.fillHeight: true

    function washed(opacity: real): color {
        return Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a * opacity)
    }

    Rectangle {
        objectName: "veskAmbientWash"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: root.washed(0.34) }
            GradientStop { position: 1 / 3; color: root.washed(0.16) }
            GradientStop { position: 2 / 3; color: root.washed(0.06) }
            GradientStop { position: 1; color: root.washed(0.02) }
        }
    }
}
