// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window's root view: setup until onboarding is complete, then the sidebar navigation
// (each made afresh when the flag flips), the window's minimum size for either, and the current
// banner at the top, which clicks pass through but for its buttons. What it does for the application is
// ContentViewModel's.
Item {
    id: root

    required property QtObject environment
    required property OpenWindowAction openWindow

    ContentViewModel {
        id: model
        environment: root.environment
        openWindow: root.openWindow
        // The scene hides the window rather than destroying it: every show is an appearance.
        view: root
        onMinimumSizeRequested: limiter.apply()
    }

    WindowSizeLimiter {
        id: limiter
        objectName: "windowSizeLimiter"
        minSize: model.minimumSize
    }

    // Each made from its file's address rather than named as a type: the type loader reads every
    // file a file names, so naming both would read all of setup's pages on every start past it.
    Loader {
        id: presentation

        readonly property url page: model.page

        // Made once complete, when the model knows which page it is (before, it would say setup),
        // and again only when that changes.
        property bool complete: false

        function show() {
            const file = Qt.resolvedUrl(page)
            if (complete && source.toString() !== file.toString())
                setSource(file, { environment: root.environment })
        }

        objectName: "presentation"
        anchors.fill: parent
        onPageChanged: show()
        Component.onCompleted: {
            complete = true
            show()
        }
    }

    BannerLayer {
        anchors.fill: parent
        banner: root.environment.state.banner ?? null
        onActionRequested: (section) => root.environment.openSection(section)
        onDismissRequested: root.environment.state.dismissBanner()
    }
}
