// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Media

// The notch's now-playing page as the notch hosts it: the page, 10 in from every edge.
Item {
    id: root

    property MediaPageServices services

    objectName: "notchMediaRoute"

    NotchMediaPage {
        anchors.fill: parent
        anchors.margins: 10
        services: root.services
    }
}
