// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly

// The home page of the main window. Its tiles, list of available modules and privacy card come
// with the dashboard; for now it shows the wordmark on the page background.
Item {
    id: root

    required property AppEnvironment environment

    Accessible.role: Accessible.Pane
    Accessible.name: "Dashboard"

    TaviklyPageBackground {}

    TaviklyWordmark {
        x: 32
        y: 32
        size: "title"
    }
}
