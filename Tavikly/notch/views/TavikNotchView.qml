// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch
import VeskSurface

// Everything inside the open notch. By the notch's state it shows the hover preview, the
// announcement or the pinned shell with its pages (the shell too while a file drag is placed or
// shared), each at its own fixed size, which never animates: only what comes and goes fades,
// the pop-up also growing from 96 % at its top edge. While the notch dismisses its content, that
// content fades out and the change of state that follows comes without motion. Escape closes it.
Item {
    id: root

    property NotchViewServices services
    //! What the pages keep while the notch is open.
    readonly property NotchViewState viewState: NotchViewState {}

    //! What shows: "hover", "transient", "shell", or "" at rest and hidden.
    property string shown: ""
    //! The motion of the latest change of what shows.
    property int motionDuration: 0
    property var motionEasing: NotchMotion.surfaceOpen.easing

    readonly property bool dismissing: services !== null && services.notch.isExpandedContentDismissing
    readonly property size shownSize: !services ? Qt.size(0, 0)
                                    : shown === "hover" ? services.hoverSize
                                    : shown === "transient" ? services.transientSize
                                    : shown === "shell" ? services.expandedSize : Qt.size(0, 0)

    implicitWidth: shownSize.width
    implicitHeight: shownSize.height

    function contentFor(state, dragging) {
        if (dragging)
            return "shell"
        switch (state) {
        case "hoverPreview": return "hover"
        case "mediaTransient": return "transient"
        case "pinnedExpanded": return "shell"
        default: return ""
        }
    }

    // Picks the motion, then changes what shows, so the fades start with that motion: the
    // pop-up's own spring when it comes or goes, the opening spring for any other change of
    // state, the drag's ease when only a drag began or ended; none while dismissing.
    function update() {
        if (!services)
            return
        const state = services.notch.presentationState
        const next = contentFor(state, services.notch.drops.isSessionActive)
        const transientChanged = (state === "mediaTransient") !== (lastState === "mediaTransient")
        let curve
        if (transientChanged)
            curve = NotchMotion.transientIn
        else if (state !== lastState)
            curve = dismissing ? null : NotchMotion.surfaceOpen
        else
            curve = dismissing ? null : NotchMotion.hover
        motionDuration = curve ? curve.duration : 0
        if (curve)
            motionEasing = curve.easing
        lastState = state
        shown = next
    }
    property string lastState: "hidden"

    Component.onCompleted: update()
    Connections {
        target: root.services ? root.services.notch : null
        function onPresentationStateChanged() { root.update() }
    }
    Connections {
        target: root.services ? root.services.notch.drops : null
        function onSessionChanged() { root.update() }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.shown !== ""
        onActivated: root.services.collapse()
    }

    // One thing that comes and goes: present or not, fading with the motion of the change.
    component Presented: Item {
        property bool present: false
        x: Math.round((root.width - width) / 2)
        opacity: present ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: root.motionDuration; easing: root.motionEasing }
        }
    }

    // Opacity 0 while the flag is set, easing out over 0.18 s on each change.
    component DismissFade: Item {
        property bool fading: false
        anchors.fill: parent
        opacity: fading ? 0 : 1
        Behavior on opacity {
            NumberAnimation { duration: NotchMotion.fade.duration; easing: NotchMotion.fade.easing }
        }
    }

    Presented {
        objectName: "tavik-notch-hover-preview"
        present: root.shown === "hover"
        width: root.services ? root.services.hoverSize.width : 0
        height: root.services ? root.services.hoverSize.height : 0
        Accessible.role: Accessible.Grouping
        Accessible.name: objectName

        DismissFade {
            fading: root.dismissing
            NotchHoverPreview {
                objectName: "hoverPreviewContent"
                anchors.fill: parent
                services: root.services
            }
        }
    }

    Presented {
        id: transientLayer
        objectName: "tavik-notch-media-transient"
        present: root.shown === "transient"
        width: root.services ? root.services.transientSize.width : 0
        height: root.services ? root.services.transientSize.height : 0
        transformOrigin: Item.Top
        scale: present ? 1 : 0.96
        Behavior on scale {
            NumberAnimation { duration: root.motionDuration; easing: root.motionEasing }
        }
        Accessible.role: Accessible.Grouping
        Accessible.name: objectName
        // Faded out, the announcement's drawing and the wider window it needed are let go of.
        onVisibleChanged: {
            if (!visible && root.services)
                root.services.viewsLetGo(root)
        }

        Item {
            anchors.fill: parent
            opacity: root.services && root.services.notch.announcement.isDismissing ? 0 : 1
            Behavior on opacity {
                NumberAnimation { duration: NotchMotion.transientOut.duration; easing: NotchMotion.transientOut.easing }
            }
            NotchAnnouncementContent {
                anchors.fill: parent
                services: root.services
            }
        }
    }

    // The shell and its pages are made under the pointer's preview (in the background, finished at
    // once when the notch is pinned or a drag arrives first) and let go once the shell has faded
    // out: a notch at rest holds none of them.
    Presented {
        id: shellLayer
        objectName: "tavik-notch-shell-layer"
        present: root.shown === "shell"
        width: root.services ? root.services.expandedSize.width : 0
        height: root.services ? root.services.expandedSize.height : 0

        Loader {
            anchors.fill: parent
            active: root.shown === "hover" || root.shown === "shell" || shellLayer.visible
            asynchronous: root.shown !== "shell"
            onActiveChanged: {
                if (!active && root.services)
                    root.services.viewsLetGo(root)
            }

            sourceComponent: DismissFade {
                fading: root.dismissing

                // The shell: the header over the pages, kept off the notch's top band.
                Item {
                    id: shell
                    objectName: "tavik-notch-expanded"
                    readonly property real topPadding: Math.min(VeskEnvironment.contentInsets.top, 6)
                    anchors.fill: parent
                    Accessible.role: Accessible.Grouping
                    Accessible.name: objectName

                    Column {
                        x: 7
                        y: shell.topPadding
                        width: parent.width - 14
                        height: parent.height - shell.topPadding - 4
                        spacing: 3

                        NotchExpandedColumn {
                            width: parent.width
                            height: parent.height
                            services: root.services
                            viewState: root.viewState
                            active: root.shown === "shell"
                        }
                    }
                }
            }
        }
    }
}
