// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// One symbol, drawn from the icon font through its ligature, in a square of the given size.
Text {
    id: root

    property string systemImage
    property real size: 13

    width: size
    height: size
    text: SymbolCatalog.ligature(root.systemImage)
    font.family: SymbolCatalog.fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true
}
