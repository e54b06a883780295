// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A settings row for one hot key's chord: its label, and the field that shows and changes it.
RowLayout {
    id: root

    property string label
    // The hot key's identifier, or a companion's.
    property string identifier
    readonly property ShortcutField field: field

    Layout.fillWidth: true
    spacing: 10

    TText {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 6
        text: root.label
        textFormat: Text.PlainText
        font: SystemTextStyle.body
        color: TToken.textPrimary
    }
    Item { Layout.fillWidth: true }
    ShortcutField {
        id: field
        identifier: root.identifier
        label: root.label
    }
}
