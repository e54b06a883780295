// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// Shows an application banner (its message, in its style, its action and close button when it
// has them); the banner's id is not shown. The
// banner is taken when the window next draws, so changes between two frames lay it out once.
TBanner {
    id: root

    // An AppBanner, as AppState hands it out.
    property var banner: null

    style: shown.value ? shown.value.styleName : "information"
    message: shown.value ? shown.value.message : ""
    actionTitle: shown.value ? shown.value.actionTitle : ""
    dismissable: shown.value ? shown.value.lasting : false

    NextFrameValue {
        id: shown
        source: root.banner
    }
}
