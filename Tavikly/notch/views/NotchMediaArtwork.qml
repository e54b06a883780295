// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design
import Tavikly.Notch

// A track's square cover: its embedded artwork, else the icon of the application playing it,
// else a blue note at 0.42 of the side. Corners round at `radius`.
Item {
    id: root

    //! The track (a MediaSessionSnapshot), or undefined.
    property var snapshot
    property real size: 28
    property real radius: 0
    //! What shows: "artwork", "icon" or "placeholder".
    readonly property string kind: image.kind

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    NotchArtworkImage {
        id: image
        objectName: "artworkImage"
        anchors.fill: parent
        snapshot: root.snapshot
        radius: root.radius
    }

    SymbolImage {
        objectName: "artworkPlaceholder"
        anchors.centerIn: parent
        visible: image.kind === "placeholder"
        systemImage: "music.note"
        size: root.size * 0.42
        color: "#0a84ff"
    }
}
