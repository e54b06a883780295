// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// The small picture of one shelf entry: the file's picture, its cached thumbnail or its type's
// icon, and the kind's symbol until one arrives or when none does. It takes the frame and clip
// its caller gives it; a picture that fills it comes cut to `cornerRadius` by the provider.
Item {
    id: root

    // The entry's kind, as stored: "file", "folder", "clipboard" or "url".
    property string kind
    // ShelfThumbnailProvider's image source for the entry's file; empty when it has none.
    property string source
    // Whether a picture fills the frame (the caller's clip cuts it) or fits into it.
    property bool fill: false
    // The corners a filling picture is cut to; 0: square.
    property real cornerRadius: 0

    // One transparent pixel is the provider's answer when there is no picture.
    readonly property bool showsPicture: picture.status === Image.Ready && picture.implicitWidth > 1

    SymbolImage {
        objectName: "shelfThumbnailSymbol"
        anchors.centerIn: parent
        visible: !root.showsPicture
        systemImage: ({ "file": "doc.fill", "folder": "folder.fill", "clipboard": "clipboard.fill", "url": "link" })[root.kind] || "doc.fill"
        size: SystemTextStyle.title2.pixelSize
        color: TColor.amberText
    }
    Image {
        id: picture
        objectName: "shelfThumbnailPicture"
        anchors.fill: parent
        visible: root.showsPicture
        source: root.source !== "" && root.fill && root.cornerRadius > 0 && root.width > 0
                ? root.source + "/tile/" + (root.cornerRadius / Math.min(root.width, root.height)) : root.source
        asynchronous: true
        fillMode: root.fill ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        smooth: true
    }
}
