// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// Shows an application banner (its message, in its style); the banner's id is not shown.
TBanner {
    id: root

    // An AppBanner, as AppState hands it out.
    property var banner: null

    style: banner ? banner.styleName : "information"
    message: banner ? banner.message : ""
}
