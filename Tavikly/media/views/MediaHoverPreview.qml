// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Media

// The notch's hover preview while something plays or is paused: the track, with its artist.
Item {
    id: root

    property MediaCompactSource source
    property bool settled: true
    property bool dismissing: false

    NotchCompactMediaRow {
        anchors.fill: parent
        source: root.source
        snapshot: root.source ? root.source.snapshot : undefined
        artworkSize: 38
        showsSecondary: true
        glyphTop: 13
        settled: root.settled
        dismissing: root.dismissing
    }
}
