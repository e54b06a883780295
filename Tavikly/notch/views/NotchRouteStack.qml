// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The pinned notch's six pages, one over the other (home at the bottom, the camera on top), all
// built for as long as the notch is open so each keeps its state. The page of the notch's route
// shows and takes input; the others are clear, take no input and stay out of the accessibility
// tree, so a change of route cross-fades two pages. The tray, calendar and camera pages have
// work to do once the notch has settled on them: their services' pageArrived().
Item {
    id: root

    property NotchViewServices services
    property NotchViewState viewState
    //! The column shows: the pages' work runs only then.
    property bool active: false
    readonly property string route: services ? services.notch.contentRoute : "home"

    //! The pages but home; each is made with `services` and `viewState` when it declares them. A
    //! page a feature contributes comes from its component and takes its own services.
    property Component trayPage: contributed("tray")
    property Component clipboardList: contributed("clipboard")
    property Component mediaPage: contributed("media")
    property Component calendarPage: contributed("calendar")
    property Component cameraPage: contributed("camera")

    // One page: shown only on its route, fading with the route's motion.
    component RoutePage: Item {
        id: page
        required property string pageRoute
        readonly property bool current: root.route === pageRoute
        anchors.fill: parent
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        Accessible.ignored: !current
        Behavior on opacity {
            NumberAnimation { duration: NotchMotion.route.duration; easing: NotchMotion.route.easing }
        }
    }

    //! The component of the page a feature contributed as `id`, or null.
    function contributed(id) {
        const url = root.services ? root.services.pageComponent(id) : ""
        return url.toString() !== "" ? Qt.createComponent(url) : null
    }

    // A page's content, made from its component and handed the notch's services and page state;
    // a contributed page (`pageId`) is handed its own services instead.
    component PageContent: Loader {
        property string pageId
        onLoaded: {
            if (item.hasOwnProperty("services"))
                item.services = Qt.binding(() => pageId === "" ? root.services
                                                                 : root.services ? root.services.pageServices(pageId) : null)
            if (item.hasOwnProperty("viewState"))
                item.viewState = Qt.binding(() => root.viewState)
        }
    }

    // Once the notch has settled on a contributed page, that page's services hear of it.
    component PageArrival: NotchRouteTask {
        required property string pageId
        host: root.services ? root.services.pageHost : null
        route: pageId
        active: root.active
        onArrived: {
            const page = root.services ? root.services.pageServices(pageId) : null
            if (page)
                page.pageArrived()
        }
    }

    RoutePage {
        pageRoute: "home"
        NotchHomePage {
            anchors.fill: parent
            services: root.services
        }
    }

    RoutePage {
        objectName: "tavik-notch-tray"
        pageRoute: "tray"
        Accessible.role: Accessible.Grouping
        Accessible.name: objectName
        PageContent {
            anchors.fill: parent
            pageId: "tray"
            sourceComponent: root.trayPage
        }
        PageArrival { pageId: "tray" }
    }

    RoutePage {
        pageRoute: "clipboard"
        ScrollView {
            id: clipboardScroll
            objectName: "tavik-notch-clipboard-detail"
            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Accessible.role: Accessible.Grouping
            Accessible.name: objectName
            PageContent {
                width: clipboardScroll.availableWidth
                pageId: "clipboard"
                sourceComponent: root.clipboardList
            }
        }
    }

    RoutePage {
        objectName: "notchMediaRoute"
        pageRoute: "media"
        PageContent {
            anchors.fill: parent
            anchors.margins: 10
            pageId: "media"
            sourceComponent: root.mediaPage
        }
    }

    RoutePage {
        objectName: "notchCalendarRoute"
        pageRoute: "calendar"
        PageContent {
            anchors.fill: parent
            pageId: "calendar"
            sourceComponent: root.calendarPage
        }
        PageArrival { pageId: "calendar" }
    }

    RoutePage {
        objectName: "notchCameraRoute"
        pageRoute: "camera"
        PageContent {
            anchors.fill: parent
            pageId: "camera"
            sourceComponent: root.cameraPage
        }
        PageArrival { pageId: "camera" }
    }
}
