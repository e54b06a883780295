// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One page of setup in a vertical scroll view over the whole page area, with visible
// indicators. The page (the one child) is centred horizontally at its own width and, unless
// topAligned, vertically while it is shorter than the view.
ScrollView {
    id: root

    property bool topAligned: false
    default property alias page: holder.data

    contentWidth: availableWidth
    contentHeight: Math.max(availableHeight, holder.implicitHeight)
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    Item {
        id: holder
        width: root.availableWidth
        height: root.contentHeight
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
