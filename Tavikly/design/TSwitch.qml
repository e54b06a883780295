// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// An on/off switch without a visible label, tinted with the accent's text colour when on and the
// off-control grey when off, both at least 3:1 against the surfaces in light and dark. It shows
// what its owner says: a click reports the new value through toggled() and the switch then
// follows isOn again, so it never keeps a value of its own.
T.Switch {
    id: root

    property bool isOn: false
    property color tint: HueEnvironment.hue.text

    checked: isOn
    implicitWidth: 36
    implicitHeight: 20
    onToggled: {
        const requested = checked
        checked = Qt.binding(() => root.isOn)
        root.switched(requested)
    }

    signal switched(bool isOn)

    // A screen reader or a switch device flips it as a click does.
    Accessible.onToggleAction: if (root.enabled) root.switched(!root.isOn)
    Accessible.onPressAction: if (root.enabled) root.switched(!root.isOn)

    indicator: Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? root.tint : TToken.controlOff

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
}
