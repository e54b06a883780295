// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A number animation at one of the motion speeds with the ease-out curve. Put it in a Behavior
// whose "enabled" is TMotion.enabled, so that under reduced motion changes apply at once.
NumberAnimation {
    property string motion: "standard"

    duration: TMotion.duration(motion)
    easing.type: Easing.BezierSpline
    easing.bezierCurve: TMotion.easeOut
}
