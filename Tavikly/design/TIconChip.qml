// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A square tile with a symbol on the hue's gradient, in four sizes.
Item {
    id: root

    property string systemImage
    property HueColors hue: HueEnvironment.hue
    // "compact", "small", "regular" or "large"
    property string size: "regular"

    readonly property var metrics: ({
        compact: { side: 22, radius: 6, symbol: 11 },
        small: { side: 28, radius: 8, symbol: 14 },
        regular: { side: 40, radius: 11, symbol: 19 },
        large: { side: 64, radius: 18, symbol: 30 }
    })[size] || ({ side: 40, radius: 11, symbol: 19 })

    width: metrics.side
    height: metrics.side
    implicitWidth: metrics.side
    implicitHeight: metrics.side
    Accessible.ignored: true

    Gradient {
        id: accentGradient
        GradientStop { position: 0.0; color: root.hue.highlight }
        GradientStop { position: 1.0; color: root.hue.fill }
    }

    Rectangle {
        id: fill
        objectName: "chipFill"
        anchors.fill: parent
        radius: root.metrics.radius
        gradient: accentGradient
    }

    // The light rim: white from 35 % at the top edge to nothing halfway down, one pixel wide.
    // The whole tile is washed with it, then the inside is covered again with the accent.
    Rectangle {
        anchors.fill: parent
        radius: root.metrics.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.35) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(0, root.metrics.radius - 1)
        gradient: accentGradient
    }

    SymbolImage {
        objectName: "chipSymbol"
        anchors.centerIn: parent
        systemImage: root.systemImage
        size: root.metrics.symbol
        color: root.hue.onFill
    }
}
