// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Media

// The notch's announcement of a new track: the track announced, else what plays, without the
// artist; empty without either.
Item {
    id: root

    property MediaCompactSource source
    //! The track announced (a MediaSessionSnapshot), or undefined.
    property var item
    property bool settled: true
    property bool dismissing: false
    readonly property var snapshot: item !== undefined ? item : source ? source.snapshot : undefined

    Loader {
        anchors.fill: parent
        active: root.snapshot !== undefined
        sourceComponent: NotchCompactMediaRow {
            source: root.source
            snapshot: root.snapshot
            artworkSize: 36
            showsSecondary: false
            glyphTop: 12
            settled: root.settled
            dismissing: root.dismissing
        }
    }
}
