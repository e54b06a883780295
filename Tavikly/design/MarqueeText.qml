// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// One line of text. When it fits (within a point) it stands still in `font`; when it does not,
// two copies `spacing` apart, in the system font of `measurementFontSize` and
// `measurementWeight`, scroll right to left after `holdDelay` seconds, looping without a seam.
// The scroller paces its own frames (MarqueeScroller); the scroll restarts only when the text,
// the width (to a whole point), the text's width, the speed, the hold delay or the font size
// change. A new colour shows at once and leaves the scroll running.
Item {
    id: root

    required property string text
    required property font font
    required property color foregroundStyle
    required property real spacing
    required property real speed
    required property real lineHeight
    required property real measurementFontSize
    required property int measurementWeight
    required property real holdDelay

    implicitHeight: lineHeight
    height: lineHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    MarqueeModel {
        id: layout
        objectName: "marqueeModel"
        text: root.text
        containerWidth: root.width
        fontSize: root.measurementFontSize
        weight: root.measurementWeight
        spacing: root.spacing
        speed: root.speed
        holdDelay: root.holdDelay
        onGenerationChanged: root.restartScroll()
        onLayoutChanged: if (!scrolls) scroll.stop()
    }

    function restartScroll() {
        scroll.stop()
        // The copies keep this pass's spacing until the next restart, so a pass never loses its seam.
        pass.cycle = layout.cycle
        if (layout.moves)
            scroll.start()
    }

    Text {
        objectName: "marqueeStatic"
        visible: !layout.scrolls
        width: implicitWidth
        height: root.lineHeight
        verticalAlignment: Text.AlignVCenter
        text: root.text
        font: root.font
        color: root.foregroundStyle
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        Accessible.ignored: true
    }

    // The two copies, drawn once into an image that the scroller moves.
    MarqueeScroller {
        id: pass
        objectName: "marqueeScroller"
        visible: layout.scrolls
        width: root.width
        height: root.lineHeight
        clip: true
        text: root.text
        font.family: TFont.family
        font.pixelSize: root.measurementFontSize
        font.weight: root.measurementWeight
        color: root.foregroundStyle
        textWidth: layout.textWidth
        duration: layout.cycleDuration
    }

    // The hold is a plain timer; the pass then runs in the scroller on its own.
    Timer {
        id: hold
        objectName: "marqueeHold"
        interval: layout.holdDuration
        onTriggered: pass.start()
    }
    QtObject {
        id: scroll
        objectName: "marqueeScroll"
        readonly property bool running: hold.running || pass.running
        signal started()
        signal stopped()
        function start() {
            hold.restart()
            started()
        }
        function stop() {
            const wasRunning = running
            hold.stop()
            pass.stop()
            if (wasRunning)
                stopped()
        }
    }
}
