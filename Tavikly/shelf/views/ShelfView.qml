// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Shelf

// The shelf page: the page's bar with its title over the shelf's content. Behaviour lives in
// ShelfPageModel.
Item {
    id: root

    property ShelfViewServices services
    // The window's navigation title while the page is shown.
    readonly property string title: "Shelf"
    readonly property ShelfPageModel model: surface.model

    implicitWidth: 770
    HueEnvironment.hue: THue.amber

    Rectangle {
        id: bar
        objectName: "shelfBar"
        width: parent.width
        height: 48
        z: 1
        color: TToken.surface

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: SystemTextStyle.headline
            color: TToken.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TToken.border
        }
    }

    ShelfSurfaceView {
        id: surface
        anchors.fill: parent
        anchors.topMargin: bar.height
        services: root.services
    }
}
