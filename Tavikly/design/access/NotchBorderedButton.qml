// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A bordered button on the dark notch: white text on a faint capsule with a faint outline, in
// the small or the regular size. Hover and press brighten the fill.
T.AbstractButton {
    id: root

    property bool small: false

    hoverEnabled: true
    leftPadding: small ? 8 : 11
    rightPadding: small ? 8 : 11
    topPadding: small ? 3 : 5
    bottomPadding: small ? 3 : 5
    font: Qt.font({ family: SystemTextStyle.family, pixelSize: small ? 11 : 12, weight: Font.Medium })
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: root.clicked()

    contentItem: Text {
        text: root.text
        font: root.font
        color: Qt.rgba(1, 1, 1, 0.92)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: 6
        color: Qt.rgba(1, 1, 1, root.down ? 0.2 : (root.hovered ? 0.16 : 0.12))
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
        Behavior on color {
            ColorAnimation { duration: TMotion.quick; easing.type: Easing.BezierSpline; easing.bezierCurve: TMotion.easeOut }
        }
    }
}
