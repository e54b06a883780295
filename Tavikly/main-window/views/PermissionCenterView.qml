// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The permission centre page of the main window. Its permission rows come with the permission
// centre; for now it shows its title on the page background.
Item {
    id: root

    required property AppEnvironment environment

    Accessible.role: Accessible.Pane
    Accessible.name: "Permissions"

    TaviklyPageBackground {}

    Text {
        x: 32
        y: 32
        text: "Permissions"
        textFormat: Text.PlainText
        font: TFont.title
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
