// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Notch

// The hover preview: the compact slot's preview while its source has content; or, with none, a
// clear area that still says what it is and what the source says of having nothing.
Item {
    id: root

    property NotchViewServices services
    readonly property NotchCompactSource source: services ? services.compactSource : null
    readonly property bool hasContent: services !== null && services.hasCompactContent

    Accessible.role: Accessible.StaticText
    Accessible.name: hasContent ? "" : "Open " + "Tavikly Notch"
    Accessible.description: hasContent || !source ? "" : source.emptyText
    Accessible.ignored: hasContent

    Loader {
        anchors.fill: parent
        active: root.hasContent
        source: root.services ? root.services.compactHoverPreview : ""
        onLoaded: {
            item.source = Qt.binding(() => root.source)
            item.settled = Qt.binding(() => root.services !== null && root.services.notch.hoverChromeSettled)
            item.dismissing = Qt.binding(() => root.services !== null && root.services.notch.isExpandedContentDismissing)
        }
    }
}
