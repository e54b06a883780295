// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The current banner sliding in at the top of a window. Only a banner's buttons take clicks:
// the rest reaches the page under it.
Item {
    id: root

    //! The banner to show; null hides it.
    property var banner: null

    //! The banner's action asks for the main window's \a section.
    signal actionRequested(string section)
    //! The banner's close button was pressed.
    signal dismissRequested()

    objectName: "bannerLayer"
    clip: true

    BannerView {
        objectName: "banner"
        enabled: current !== null && (current.lasting || current.actionTitle !== "")
        onActionTriggered: if (current) root.actionRequested(current.actionSection)
        onDismissed: root.dismissRequested()

        readonly property var current: root.banner
        // Kept while the banner leaves, so its text stays until it is gone.
        property var lastShown: null

        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 48)
        y: current !== null ? 12 : -height
        opacity: current !== null ? 1 : 0
        visible: opacity > 0
        banner: current ?? lastShown
        onCurrentChanged: if (current !== null) lastShown = current

        Behavior on y {
            enabled: TMotion.enabled
            TMotionAnimation { motion: "standard" }
        }
        Behavior on opacity {
            enabled: TMotion.enabled
            TMotionAnimation { motion: "standard" }
        }
    }
}
