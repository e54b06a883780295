// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The small level meter beside the notch: three thin bars that jump while media plays and rest
// low when it is paused. The model picks the heights; each bar eases to its new height over one
// tick (240 ms), at most a frame per refresh of the screen. Nothing ticks or draws while the
// group cannot be seen (hidden, faded out, or its window unexposed or minimised).
// The group is 15 pt wide and centred in whatever frame it gets.
Item {
    id: root

    property bool isPlaying: false
    property PlaybackBarsModel model: PlaybackBarsModel {}

    implicitWidth: 15
    implicitHeight: 18
    Accessible.role: Accessible.Indicator
    Accessible.name: isPlaying ? "Playing" : "Paused"

    Binding { target: root.model; property: "playing"; value: root.isPlaying }
    Binding { target: root.model; property: "reduceMotion"; value: Appearance.reduceMotion }
    Binding { target: root.model; property: "window"; value: root.Window.window }
    Binding { target: root.model; property: "shown"; value: seen.shown }

    ItemShownWatch { id: seen; item: root }

    Repeater {
        model: 3
        PlaybackBarsBar {
            required property int index
            objectName: "playbackBar" + index
            model: root.model
            barIndex: index
            x: (root.width - 15) / 2 + 6 * index
            y: (root.height - height) / 2 // exactly centred, half points too (anchors round an odd frame's centre)
            Accessible.ignored: true
        }
    }
}
