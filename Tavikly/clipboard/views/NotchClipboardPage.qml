// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Design
import Tavikly.Clipboard

// The notch's clipboard page as the notch hosts it: the list of every item, which the scroll view
// scrolls with a vertical bar that always shows.
TScrollView {
    id: root

    property ClipboardViewServices services

    objectName: "tavik-notch-clipboard-detail"
    T.ScrollBar.vertical.policy: T.ScrollBar.AlwaysOn
    T.ScrollBar.horizontal.policy: T.ScrollBar.AlwaysOff
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName

    NotchClipboardRouteList {
        objectName: "clipboardPageList"
        services: root.services
    }
}
