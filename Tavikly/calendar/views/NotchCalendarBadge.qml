// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Calendar

// The calendar page's small badge: its content (the day) in a 48 × 58 rounded card with a faint
// outline. The empty calendar page only shows it, so it is a picture, not a button.
Item {
    id: root

    //! The badge's content, centred in a column.
    default property alias content: column.data

    width: 48
    height: 58
    Accessible.role: Accessible.Graphic

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: "transparent"
        clip: true

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 0
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 11
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }
}
