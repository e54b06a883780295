// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// Content that belongs to one track: another track makes it anew. The new content rises 6 pt
// into place as it fades in, the old one only fades out, both with the track-swap motion. What
// is shown first appears without motion.
Item {
    id: root

    //! Names the track; a different one makes the content anew.
    property string identity
    //! Makes the content; it fills this item.
    property Component content
    property int duration: TMotion.trackSwap
    //! The cubic Bézier the swap eases on (as `easing.bezierCurve` takes it).
    property var bezierCurve: TMotion.easeInOut
    //! The content of the current track.
    property Item current: null
    //! The identity the current content was made for.
    property string currentIdentity

    function swap() {
        if (root.current && root.currentIdentity === root.identity)
            return
        root.currentIdentity = root.identity
        const leaving = root.current
        root.current = holder.createObject(root, { entering: leaving !== null })
        if (leaving)
            leaving.leave()
    }

    onIdentityChanged: swap()
    Component.onCompleted: swap()

    Component {
        id: holder
        Item {
            id: item
            property bool entering: false
            width: root.width
            height: root.height
            function leave() {
                enter.stop()
                leaving.start()
            }

            Loader {
                anchors.fill: parent
                sourceComponent: root.content
            }
            ParallelAnimation {
                id: enter
                running: item.entering
                NumberAnimation { target: item; property: "opacity"; from: 0; to: 1; duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.bezierCurve }
                NumberAnimation { target: item; property: "y"; from: 6; to: 0; duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.bezierCurve }
            }
            NumberAnimation {
                id: leaving
                target: item
                property: "opacity"
                to: 0
                duration: root.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.bezierCurve
                onFinished: item.destroy()
            }
        }
    }
}
