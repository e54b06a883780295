// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A busy indicator drawn on the templates: three quarters of a ring, turning while running.
T.BusyIndicator {
    id: root

    property color color: TToken.textSecondary

    implicitWidth: 20
    implicitHeight: 20
    padding: 0

    contentItem: Shape {
        id: ring

        readonly property real stroke: Math.max(1.5, width / 8)

        visible: root.running
        antialiasing: true

        ShapePath {
            strokeColor: root.color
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
            running: root.running && root.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
