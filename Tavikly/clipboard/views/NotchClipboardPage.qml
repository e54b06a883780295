// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tavikly.Clipboard

// The notch's clipboard page as the notch hosts it: the list of every item in a scroll view
// whose vertical bar always shows.
ScrollView {
    id: root

    property ClipboardViewServices services
    //! The list scrolled; the clipboard's own unless a stand-in takes its place.
    property Component list: Component {
        NotchClipboardRouteList {
            services: root.services
        }
    }

    objectName: "tavik-notch-clipboard-detail"
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName

    Loader {
        width: root.availableWidth
        sourceComponent: root.list
    }
}
