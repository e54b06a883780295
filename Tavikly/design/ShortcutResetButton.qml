// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// "Reset to Default" for a section's hot keys: each goes back to its default chord, and the
// reasons of those refused (which keep their chord) are shown under the button, as an alert.
ColumnLayout {
    id: root

    // The identifiers of the section's hot keys and companions.
    property var identifiers: []
    readonly property ShortcutChoice choice: choice

    spacing: 4

    ShortcutChoice {
        id: choice
    }

    TButton {
        objectName: "shortcutReset"
        text: "Reset to Default"
        onClicked: choice.resetToDefaults(root.identifiers)
    }

    Text {
        objectName: "shortcutResetReasons"
        Layout.fillWidth: true
        visible: choice.reason.length > 0
        text: choice.reason
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TToken.critical
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
