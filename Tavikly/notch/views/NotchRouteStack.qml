// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The pinned notch's pages, one over the other: home at the bottom, then the pages the features
// contribute in their order (the last on top), all built for as long as the notch is open so each
// keeps its state. The page of the notch's route shows and takes input; the others are clear,
// take no input and stay out of the accessibility tree, so a change of route cross-fades two
// pages. Once the notch has settled on a page, its services hear of it (pageArrived()).
Item {
    id: root

    property NotchViewServices services
    property NotchViewState viewState
    //! The column shows: the pages' work runs only then.
    property bool active: false
    readonly property string route: services ? services.notch.contentRoute : "home"
    //! Components that stand in for contributed pages, by page id; a page not named here is its
    //! feature's component. Each is made with its page's services and `viewState` when it declares them.
    property var pageComponents: ({})

    //! The component shown as page `id`, or null.
    function componentOf(id) {
        if (root.pageComponents[id])
            return root.pageComponents[id]
        const url = root.services ? root.services.pageComponent(id) : ""
        return url.toString() !== "" ? Qt.createComponent(url) : null
    }

    // One page: shown only on its route, fading with the route's motion.
    component RoutePage: Item {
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

    RoutePage {
        pageRoute: "home"
        NotchHomePage {
            anchors.fill: parent
            services: root.services
        }
    }

    // The instantiator owns the frames, so they stay among the stack's objects; each lies over
    // the ones made before it.
    Instantiator {
        model: root.services ? root.services.pageIds : []

        RoutePage {
            id: page
            required property string modelData
            parent: root
            pageRoute: modelData

            Loader {
                anchors.fill: parent
                sourceComponent: root.componentOf(page.modelData)
                onLoaded: {
                    if (item.hasOwnProperty("services"))
                        item.services = Qt.binding(() => root.services ? root.services.pageServices(page.modelData) : null)
                    if (item.hasOwnProperty("viewState"))
                        item.viewState = Qt.binding(() => root.viewState)
                }
            }

            NotchRouteTask {
                host: root.services ? root.services.pageHost : null
                route: page.modelData
                active: root.active
                onArrived: {
                    const services = root.services ? root.services.pageServices(page.modelData) : null
                    if (services && typeof services.pageArrived === "function")
                        services.pageArrived()
                }
            }
        }
    }
}
