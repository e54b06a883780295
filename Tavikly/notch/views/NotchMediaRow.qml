// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// A track in one row: its cover and its title, as plain text; nothing without a track.
Item {
    id: root

    //! The track (a MediaSessionSnapshot), or undefined.
    property var snapshot
    property real artworkSize: 38

    NotchMediaArtwork {
        visible: !!root.snapshot
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: root.artworkSize
        snapshot: root.snapshot
    }
    Text {
        visible: !!root.snapshot
        x: 12 + root.artworkSize + 10
        width: Math.max(0, root.width - x - 12)
        anchors.verticalCenter: parent.verticalCenter
        text: root.snapshot ? root.snapshot.title : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}
