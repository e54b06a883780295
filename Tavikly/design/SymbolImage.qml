// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// One symbol, drawn from the icon font through its ligature, in a square of the given size; one
// the font has only filled ("pin") is drawn in outline, apart from its filled form.
Text {
    id: root

    property string systemImage
    property real size: 13
    readonly property bool drawn: SymbolCatalog.isDrawn(root.systemImage)

    width: size
    height: size
    // No name is no symbol yet (a row before its item comes), not an unknown one.
    text: drawn || root.systemImage === "" ? "" : SymbolCatalog.ligature(root.systemImage)
    font.family: SymbolCatalog.fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true

    // Made only for a drawn symbol: most symbols come from the font, and each would carry it.
    Loader {
        anchors.fill: parent
        active: root.drawn
        sourceComponent: DrawnSymbol {
            objectName: "drawnSymbol"
            symbol: root.systemImage
            color: root.color
        }
    }
}
