// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One page of setup in a vertical scroll view over the whole page area, with visible
// indicators. The page (the one child) is centred horizontally at its own width and, unless
// topAligned, vertically while it is shorter than the view.
TScrollView {
    id: root

    property bool topAligned: false
    default property alias page: holder.data

    // The content is as tall as the page; the holder fills the view besides, for centring. A
    // content height read from the view's own height would feed the view's implicit height back
    // into the layout that sizes it.
    contentWidth: availableWidth
    contentHeight: holder.implicitHeight
    T.ScrollBar.vertical.policy: T.ScrollBar.AsNeeded

    // A page left comes back at its top, as it first showed: a page hidden while scrolled came
    // back with strips of its content below the view drawn over the footer by the software
    // renderer's partial update.
    onVisibleChanged: if (!visible) contentItem.contentY = 0

    Item {
        id: holder
        width: root.availableWidth
        height: Math.max(root.availableHeight, implicitHeight)
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
