// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The media pop-up: the track that opened it, else what plays; empty without either.
Item {
    id: root

    property NotchViewServices services
    readonly property var snapshot: services ? (services.transientMediaSnapshot || services.visibleMediaSnapshot) : undefined

    Accessible.role: Accessible.StaticText
    Accessible.name: snapshot ? snapshot.title : ""

    NotchMediaRow {
        anchors.fill: parent
        snapshot: root.snapshot
        artworkSize: 38
    }
}
