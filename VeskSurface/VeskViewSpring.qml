// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import VeskSurface

// A number moving along a spring: the spring's settling time and its own path as the easing.
NumberAnimation {
    required property SpringCurve spring

    duration: spring.duration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: spring.bezierCurve
}
