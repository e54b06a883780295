// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The hover preview: what plays or is paused, with the artist; or, with nothing, a clear area
// that still says what it is.
Item {
    id: root

    property NotchViewServices services
    readonly property var snapshot: services ? services.visibleMediaSnapshot : undefined

    Accessible.role: Accessible.StaticText
    Accessible.name: snapshot ? "" : "Open " + "Tavikly Notch"
    Accessible.description: snapshot ? "" : "Nothing playing"
    Accessible.ignored: !!snapshot

    Loader {
        anchors.fill: parent
        active: !!root.snapshot
        sourceComponent: NotchCompactMediaRow {
            services: root.services
            snapshot: root.snapshot
            artworkSize: 38
            showsSecondary: true
            glyphTop: 13
        }
    }
}
