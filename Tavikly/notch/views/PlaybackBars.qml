// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The small level meter beside the notch: three thin bars that jump while media plays and rest
// low when it is paused. The model picks the heights; each bar eases to its new height over one
// tick (240 ms), so a tick changes three heights and nothing else. The group is 15 pt wide and
// centred in whatever frame it gets.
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

    Repeater {
        model: 3
        // The bar at its model height at once, for layout and reading; what is drawn eases there.
        // A height animated on the main thread would cost it every frame while music plays, so the
        // bar is drawn as two halves, each clipped at the centre line and moved by an animator on
        // the render thread: the upper half rounded at the top, the lower at the bottom.
        Item {
            id: bar
            required property int index
            readonly property real shown: root.model.heights[index]
            objectName: "playbackBar" + index
            x: (root.width - 15) / 2 + 6 * index
            y: (root.height - height) / 2 // exactly centred, half points too (anchors round an odd frame's centre)
            width: 3
            height: shown
            Accessible.ignored: true

            // Where the halves stand now (an animator writes its end value back): the height drawn.
            readonly property real drawnHeight: lowerHalf.y + lower.y + lower.height - upperHalf.y - upper.y

            Item {
                id: upperHalf
                y: bar.height / 2 - height
                width: 3
                height: 20 // more than half the tallest bar
                clip: true
                Rectangle {
                    id: upper
                    width: 3
                    height: 40
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.66)
                    y: upperHalf.height - bar.shown / 2
                    Behavior on y {
                        enabled: !root.model.reduceMotion
                        YAnimator { duration: 240; easing.type: Easing.InOutQuad }
                    }
                }
            }
            Item {
                id: lowerHalf
                y: bar.height / 2
                width: 3
                height: upperHalf.height
                clip: true
                Rectangle {
                    id: lower
                    width: 3
                    height: 40
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.66)
                    y: bar.shown / 2 - height
                    Behavior on y {
                        enabled: !root.model.reduceMotion
                        YAnimator { duration: 240; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
