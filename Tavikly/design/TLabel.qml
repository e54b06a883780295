// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A form's label: a symbol at the leading edge and plain text beside it, wrapped to the width.
RowLayout {
    id: root

    property string systemImage
    property string text
    property font font: SystemTextStyle.body
    property color color: TToken.textPrimary

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    SymbolImage {
        Layout.alignment: Qt.AlignTop
        systemImage: root.systemImage
        size: root.font.pixelSize + 3
        color: root.color
    }
    Text {
        objectName: "labelText"
        Layout.fillWidth: true
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: root.font
        color: root.color
    }
}
