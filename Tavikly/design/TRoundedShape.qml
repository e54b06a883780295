// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes

// A rounded rectangle of the item's size filled with a two-stop gradient from the top-leading
// to the bottom-trailing corner, with an outline centred on its edge (half of it outside).
// Without a second colour the fill is plain; with a dash pattern (in stroke widths) the outline
// is dashed, with flat ends.
Shape {
    id: root

    property real radius: 12
    property color fromColor: "transparent"
    property color toColor: fromColor
    property color borderColor: "transparent"
    property real borderWidth: 1
    property var dashPattern: []
    readonly property bool dashed: dashPattern.length > 0

    readonly property string outline: {
        const w = width, h = height, r = Math.max(0, Math.min(radius, w / 2, h / 2))
        return `M ${r} 0 L ${w - r} 0 A ${r} ${r} 0 0 1 ${w} ${r} L ${w} ${h - r} A ${r} ${r} 0 0 1 ${w - r} ${h}`
             + ` L ${r} ${h} A ${r} ${r} 0 0 1 0 ${h - r} L 0 ${r} A ${r} ${r} 0 0 1 ${r} 0 Z`
    }

    antialiasing: true

    ShapePath {
        strokeWidth: root.borderWidth
        strokeColor: root.borderColor
        strokeStyle: root.dashed ? ShapePath.DashLine : ShapePath.SolidLine
        // Through an expression: bound to the property as it is, Qt 6.4's path keeps an empty
        // pattern. A solid outline keeps the path's default.
        dashPattern: root.dashed ? root.dashPattern : [4, 2]
        capStyle: root.dashed ? ShapePath.FlatCap : ShapePath.SquareCap
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: root.width; y2: root.height
            GradientStop { position: 0.0; color: root.fromColor }
            GradientStop { position: 1.0; color: root.toColor }
        }
        PathSvg { path: root.outline }
    }
}
