// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The square at a clipboard row's start: the entry's picture filling it, or the kind's symbol
// when there is no picture or it does not decode. `item` carries "id", "kind" and "hasImageData".
Item {
    id: root

    property var item
    property real size: 50
    //! Drawn on the notch's black, in either appearance.
    property bool onNotch: false

    readonly property real cornerRadius: Math.max(8, size * 0.22)
    readonly property bool showsPicture: picture.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        objectName: "thumbnailFill"
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.onNotch ? Qt.rgba(1, 1, 1, 0.07) : TColor.surface
        visible: !root.showsPicture
    }
    SymbolImage {
        objectName: "thumbnailSymbol"
        anchors.centerIn: parent
        visible: !root.showsPicture
        systemImage: root.item ? ClipboardKinds.systemImage(root.item.kind) : ""
        size: root.size * 0.36
        font.weight: Font.Medium
        color: root.onNotch ? Qt.rgba(1, 1, 1, 0.54) : TToken.textSecondary
    }
    // The provider cuts the tile to the rounded square itself.
    Image {
        id: picture
        objectName: "thumbnailPicture"
        anchors.fill: parent
        visible: root.showsPicture
        source: root.item && root.item.hasImageData
                ? "image://clipboard/" + root.item.id + "/tile/" + (root.cornerRadius / root.size) : ""
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        fillMode: Image.Stretch
        smooth: true
        cache: true
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: root.onNotch ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(TToken.border.r, TToken.border.g, TToken.border.b, 0.55 * TToken.border.a)
    }
}
