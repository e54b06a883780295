// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The hover preview: what plays, or an empty, clear view that says nothing plays.
Item {
    id: root

    property NotchViewServices services
    readonly property var snapshot: services ? services.visibleMediaSnapshot : undefined

    Accessible.role: Accessible.Button
    Accessible.name: snapshot ? snapshot.title : "Open " + "Tavikly Notch"
    Accessible.description: snapshot ? snapshot.artist : "Nothing playing"
    Accessible.onPressAction: if (root.services) root.services.activate()

    NotchMediaRow {
        anchors.fill: parent
        snapshot: root.snapshot
        artworkSize: 38
    }
}
