// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The main window's root view: setup until onboarding is complete, then the sidebar navigation
// (each made afresh when the flag flips), the window's minimum size for either, and the current
// banner at the top, which clicks pass through. What it does for the application is
// ContentViewModel's.
Item {
    id: root

    required property AppEnvironment environment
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

    Loader {
        id: presentation
        objectName: "presentation"
        anchors.fill: parent
        sourceComponent: model.onboardingComplete ? navigationView : onboardingView
    }

    Component {
        id: navigationView
        MainNavigationView {
            environment: root.environment
        }
    }

    Component {
        id: onboardingView
        OnboardingView {
            environment: root.environment
        }
    }

    // Not hit-testable: clicks reach the page under the banner.
    Item {
        objectName: "bannerLayer"
        anchors.fill: parent
        enabled: false
        clip: true

        BannerView {
            id: bannerView
            objectName: "banner"

            readonly property var current: root.environment.state.banner ?? null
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
}
