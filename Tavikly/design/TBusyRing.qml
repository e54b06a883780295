// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes

// TBusyIndicator's ring: three quarters of a ring, turning while it shows.
Shape {
    id: ring

    property color color
    readonly property real stroke: Math.max(1.5, width / 8)

    antialiasing: true

    ShapePath {
        strokeColor: ring.color
        strokeWidth: ring.stroke
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap

        PathAngleArc {
            centerX: ring.width / 2
            centerY: ring.height / 2
            radiusX: (ring.width - ring.stroke) / 2
            radiusY: (ring.height - ring.stroke) / 2
            startAngle: 0
            sweepAngle: 270
        }
    }

    RotationAnimator on rotation {
        running: ring.visible
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
