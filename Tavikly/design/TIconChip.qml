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

    IconChipFace {
        objectName: "chipFill"
        anchors.fill: parent
        radius: root.metrics.radius
        highlight: root.hue.highlight
        fill: root.hue.fill
    }

    SymbolImage {
        objectName: "chipSymbol"
        anchors.centerIn: parent
        systemImage: root.systemImage
        size: root.metrics.symbol
        color: root.hue.onFill
    }
}
