// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import Tavikly.Clipboard

// The notch's clipboard page as the notch hosts it: the list of every item, which the scroll view
// scrolls with a vertical bar that always shows.
ScrollView {
    id: root

    property ClipboardViewServices services

    objectName: "tavik-notch-clipboard-detail"
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName

    NotchClipboardRouteList {
        objectName: "clipboardPageList"
        services: root.services
    }
}
