// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Shelf

// The shelf's compact block of the command centre: one button that opens the shelf's page.
MenuBarActionButton {
    id: root

    property ShelfViewServices services
    // The command centre connects it to its own openSection action.
    signal openSection(string section)

    objectName: "shelfMenuOpen"
    title: "Open Shelf"
    systemImage: "tray.full"
    onClicked: root.openSection("shelf")
}
