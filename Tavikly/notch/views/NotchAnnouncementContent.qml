// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Notch

// The announcement's content: the compact slot's announcement component, handed the source (while
// its page's module runs), the item announced and the notch's hover state; empty without a
// compact slot.
Item {
    id: root

    property NotchViewServices services

    Accessible.ignored: true

    Loader {
        anchors.fill: parent
        active: root.services !== null && root.services.compactAnnouncement.toString() !== ""
        source: root.services ? root.services.compactAnnouncement : ""
        onLoaded: {
            item.source = Qt.binding(() => root.services && root.services.compactShown ? root.services.compactSource : null)
            item.item = Qt.binding(() => root.services ? root.services.notch.announcement.item : undefined)
            item.settled = Qt.binding(() => root.services !== null && root.services.notch.hoverChromeSettled)
            item.dismissing = Qt.binding(() => root.services !== null && root.services.notch.isExpandedContentDismissing)
        }
    }
}
