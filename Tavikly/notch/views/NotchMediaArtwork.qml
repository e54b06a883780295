// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// A track's cover: for now the note symbol on a dark square, at the size and corner asked for.
Rectangle {
    id: root

    //! The track (a MediaSessionSnapshot), or undefined.
    property var snapshot
    property real size: 28

    implicitWidth: size
    implicitHeight: size
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.14)
    Accessible.ignored: true

    SymbolImage {
        anchors.centerIn: parent
        systemImage: "music.note"
        size: Math.round(root.size * 0.5)
        color: Qt.rgba(1, 1, 1, 0.72)
    }
}
