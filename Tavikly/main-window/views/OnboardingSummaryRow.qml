// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// A row of the ready page's summary: a symbol and a text.
RowLayout {
    id: root

    property string systemImage
    property string title
    property font font: SystemTextStyle.body

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    SymbolImage {
        systemImage: root.systemImage
        size: root.font.pixelSize + 2
        color: TToken.textPrimary
    }
    Text {
        Layout.fillWidth: true
        text: root.title
        textFormat: Text.PlainText
        font: root.font
        color: TToken.textPrimary
        wrapMode: Text.WordWrap
        Accessible.ignored: true
    }
}
