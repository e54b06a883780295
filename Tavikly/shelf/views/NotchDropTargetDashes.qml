// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes

// A drop target card's outline while a drag is headed for it: its rounded shape, filled, in
// dashes 5 on and 4 off.
Shape {
    id: dashes

    property color fill
    property color stroke
    property real radius

    antialiasing: true

    ShapePath {
        fillColor: dashes.fill
        strokeColor: dashes.stroke
        strokeWidth: 1.5
        strokeStyle: ShapePath.DashLine
        // In stroke widths.
        dashPattern: [5 / 1.5, 4 / 1.5]
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        PathSvg {
            path: {
                const w = dashes.width, h = dashes.height, r = dashes.radius
                return `M ${r} 0 L ${w - r} 0 A ${r} ${r} 0 0 1 ${w} ${r} L ${w} ${h - r} A ${r} ${r} 0 0 1 ${w - r} ${h}`
                     + ` L ${r} ${h} A ${r} ${r} 0 0 1 0 ${h - r} L 0 ${r} A ${r} ${r} 0 0 1 ${r} 0 Z`
            }
        }
    }
}
