// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Shelf

// The shelf's settings: how many items it holds, its chord, and a button to its page.
ColumnLayout {
    id: root

    property ShelfViewServices services
    readonly property string title: "Tavikly Shelf"

    spacing: 10

    Text {
        objectName: "shelfSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TText {
            Layout.fillWidth: true
            text: "Items"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Text {
            objectName: "shelfSettingsItems"
            text: String(root.services ? root.services.itemCount : 0)
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TColor.textSecondary
            Accessible.name: "Items " + text
        }
    }

    ShortcutRow {
        objectName: "shelfShortcut"
        label: "Shortcut"
        identifier: "shelf"
    }

    ShortcutResetButton {
        objectName: "shelfShortcutReset"
        identifiers: ["shelf"]
    }

    TButton {
        objectName: "shelfSettingsOpen"
        text: "Open Shelf"
        onClicked: if (root.services) root.services.openShelf()
    }
}
