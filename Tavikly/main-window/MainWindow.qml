// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// The main window; its sections arrive with the main-window views.
ApplicationWindow {
    id: root
    objectName: "main"
    title: "Tavikly"
    width: 1100
    height: 720
    visible: true
}
