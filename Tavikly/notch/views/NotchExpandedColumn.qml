// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Notch

// The pinned notch's content: the 28-point header, 2 points of space, and the page of the
// notch's route in all the rest.
Item {
    id: root

    property NotchViewServices services
    property NotchViewState viewState
    //! The column shows, so its pages' work runs.
    property bool active: false

    objectName: "tavik-notch-expanded-column"

    NotchExpandedHeader {
        id: header
        width: root.width
        height: 28
        services: root.services
    }

    NotchRouteStack {
        objectName: "notchRouteStack"
        y: header.height + 2
        width: root.width
        height: Math.max(0, root.height - y)
        services: root.services
        viewState: root.viewState
        active: root.active
    }
}
