// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The three motion speeds in milliseconds, every one of them 0 while the desktop asks for
// reduced motion, and the ease-out curve they all use.
QtObject {
    readonly property bool enabled: !Appearance.reduceMotion

    readonly property int quick: enabled ? 150 : 0
    readonly property int standard: enabled ? 200 : 0
    readonly property int emphasis: enabled ? 250 : 0

    // Cubic Bézier ease-out: control points (0, 0) and (0.58, 1), ending at (1, 1).
    readonly property var easeOut: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]

    // One track's content giving way to the next (MediaTrackIdentityView): 280 ms on the
    // ease-in-out Bézier, (0.42, 0) and (0.58, 1); the notch's controller names the same motion.
    readonly property int trackSwap: enabled ? 280 : 0
    readonly property var easeInOut: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]

    function duration(motion: string): int {
        switch (motion) {
        case "quick": return quick
        case "standard": return standard
        case "emphasis": return emphasis
        }
        return standard
    }
}
