// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Notch

// One of the two squares beside the resting notch, a clear square of the same size whatever it
// shows, so the resting shape never changes; inside, the compact slot's squares component for
// its side while its page's module runs, told whether the notch rests.
Item {
    id: root

    property NotchViewServices services
    //! "leading" or "trailing".
    property string side: "leading"

    implicitWidth: 28
    implicitHeight: 28
    objectName: side === "trailing" ? "tavik-notch-compact-trailing" : "tavik-notch-resting"

    Accessible.role: Accessible.Button
    Accessible.name: "Open " + "Tavikly Notch" + (side === "trailing" ? " tray" : "")
    Accessible.onPressAction: if (root.services) root.services.activate()

    Loader {
        anchors.fill: parent
        active: root.services !== null && root.services.compactShown && root.services.compactSquares.toString() !== ""
        source: root.services ? root.services.compactSquares : ""
        onLoaded: {
            item.side = Qt.binding(() => root.side)
            item.source = Qt.binding(() => root.services ? root.services.compactSource : null)
            item.resting = Qt.binding(() => root.services !== null && root.services.notch.presentationState === "resting")
        }
    }
}
