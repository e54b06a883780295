// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// A track's square cover: its embedded artwork, else the icon of the application playing it,
// else a blue note at 0.42 of the side. Corners round at `radius`. The caller names the cover and
// the application (ArtworkImage); this knows nothing of what plays.
Item {
    id: root

    //! The encoded cover, or undefined.
    property var artwork
    //! The application's desktop-file id or the name one is made from; empty: none.
    property string application
    property real size: 28
    property real radius: 0
    //! What shows: "artwork", "icon" or "placeholder".
    readonly property string kind: image.kind

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    ArtworkImage {
        id: image
        objectName: "artworkImage"
        anchors.fill: parent
        artwork: root.artwork
        application: root.application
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
