// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// An on/off switch without a visible label, tinted with the accent's text colour when on and the
// off-control grey when off (tint and offColor), both at least 3:1 against the surfaces in light
// and dark. It shows what its owner says: a click, Space or a screen reader's toggle or press
// reports the new value through switched(), and the switch keeps showing isOn, so it never keeps
// a value of its own.
//
// Drawn on plain items, as TButton is, and behaving as the templates' switch did: a press flips
// it when let go, wherever that is; once the pointer has moved sideways past the drag distance,
// the switch keeps it from a view around it and asks for the half it is let go over instead.
Item {
    id: root

    property bool isOn: false
    property color tint: HueEnvironment.hue.text
    property color offColor: TToken.controlOff
    // For accessibility only: the switch draws no label.
    property string text
    readonly property bool checked: isOn
    // The track, for an owner to name: tests find a tile's switch by its track's name.
    readonly property alias track: track
    // Space went down while the switch had the focus and has not come up yet.
    property bool spaceDown: false

    signal switched(bool isOn)

    implicitWidth: 36
    implicitHeight: 20
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: isOn
    // A screen reader or a switch device flips it as a click does.
    Accessible.onToggleAction: if (root.enabled) root.switched(!root.isOn)
    Accessible.onPressAction: if (root.enabled) root.switched(!root.isOn)

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space) {
            root.spaceDown = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space && root.spaceDown) {
            root.spaceDown = false
            root.switched(!root.isOn)
            event.accepted = true
        }
    }
    onActiveFocusChanged: if (!activeFocus) spaceDown = false

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? root.tint : root.offColor

        Rectangle {
            x: root.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 4
            height: width
            radius: width / 2
            color: TToken.surface

            Behavior on x {
                enabled: TMotion.enabled
                TMotionAnimation { motion: "quick" }
            }
        }
    }

    MouseArea {
        id: pointer

        property real pressX: 0
        // Dragged sideways past the drag distance since the press.
        property bool sliding: false

        anchors.fill: parent
        cursorShape: Qt.ArrowCursor
        onPressed: (mouse) => {
            pressX = mouse.x
            sliding = false
            root.forceActiveFocus(Qt.MouseFocusReason)
        }
        onPositionChanged: (mouse) => {
            if (!sliding && Math.abs(mouse.x - pressX) > Qt.styleHints.startDragDistance) {
                sliding = true
                preventStealing = true
            }
        }
        // Wherever it is let go: a switch stays pressed when the pointer leaves it.
        onReleased: (mouse) => {
            const requested = sliding ? mouse.x > width / 2 : !root.isOn
            sliding = false
            preventStealing = false
            if (requested !== root.isOn)
                root.switched(requested)
        }
        onCanceled: {
            sliding = false
            preventStealing = false
        }
    }
}
