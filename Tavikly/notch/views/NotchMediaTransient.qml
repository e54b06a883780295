// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The media pop-up: the track that opened it, else what plays, without the artist; empty
// without either.
Item {
    id: root

    property NotchViewServices services
    readonly property var snapshot: !services ? undefined
                                  : services.notch.mediaPopUp.snapshot !== undefined ? services.notch.mediaPopUp.snapshot
                                  : services.visibleMediaSnapshot

    Accessible.ignored: true

    Loader {
        anchors.fill: parent
        active: root.snapshot !== undefined
        sourceComponent: NotchCompactMediaRow {
            services: root.services
            snapshot: root.snapshot
            artworkSize: 36
            showsSecondary: false
            glyphTop: 12
        }
    }
}
