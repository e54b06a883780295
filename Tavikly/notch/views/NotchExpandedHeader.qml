// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The pinned notch's top row: the Notch and Tray tabs on the left; on the right the launchers
// the pages contribute (the calendar's), the dashboard button and the collapse button. Between them the notch's own width is
// left free; when the row is short, that gap gives way before the two clusters do.
Item {
    id: root

    property NotchViewServices services
    readonly property string route: services ? services.notch.contentRoute : "home"
    readonly property real notchGap: services ? services.notchGapWidth : 0

    implicitWidth: tabs.width + notchGap + actions.width
    implicitHeight: 28

    // One mode tab: a capsule that lights up while its page shows.
    component ModeTab: T.AbstractButton {
        id: tab
        required property string title
        required property string systemImage
        required property string tabRoute
        readonly property bool selected: root.route === tabRoute

        objectName: "tavik-notch-mode-" + tabRoute
        implicitWidth: label.implicitWidth
        implicitHeight: 28
        padding: 0
        Accessible.role: Accessible.PageTab
        Accessible.name: title
        Accessible.selected: selected
        Accessible.onPressAction: tab.clicked()
        onClicked: root.services.selectRoute(tabRoute)

        background: Rectangle {
            objectName: "modeTabCapsule"
            radius: height / 2
            color: Qt.rgba(1, 1, 1, tab.selected ? 0.08 : 0)
            Behavior on color {
                ColorAnimation { duration: NotchMotion.route.duration; easing: NotchMotion.route.easing }
            }
        }
        contentItem: ModeTabLabel {
            id: label
            title: tab.title
            systemImage: tab.systemImage
            color: Qt.rgba(1, 1, 1, tab.selected ? 1 : 0.66)
            Behavior on color {
                ColorAnimation { duration: NotchMotion.route.duration; easing: NotchMotion.route.easing }
            }
        }
    }

    // A 28-point square button with one symbol.
    component SymbolButton: T.AbstractButton {
        id: button
        property string systemImage
        property real symbolSize: 14
        property real symbolOpacity: 1
        implicitWidth: 28
        implicitHeight: 28
        padding: 0
        Accessible.onPressAction: button.clicked()
        background: Item {}
        contentItem: Item {
            SymbolImage {
                anchors.centerIn: parent
                width: 16
                height: 16
                systemImage: button.systemImage
                size: button.symbolSize
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, button.symbolOpacity)
            }
        }
    }

    Row {
        id: tabs
        objectName: "notchModeTabs"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        ModeTab {
            title: "Notch"
            systemImage: "sparkles"
            tabRoute: "home"
        }
        ModeTab {
            visible: root.services !== null && root.services.shelfRunning
            title: "Tray"
            systemImage: "tray.full.fill"
            tabRoute: "tray"
        }
    }

    // The notch's width, as far as the row allows; the flexible space takes what is left.
    Item {
        objectName: "notchHeaderGap"
        x: tabs.width
        width: Math.max(0, Math.min(root.notchGap, root.width - tabs.width - actions.width))
        height: parent.height
    }

    Row {
        id: actions
        objectName: "notchHeaderActions"
        x: Math.max(tabs.width, root.width - width)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        // The launchers pages contribute (the calendar's), each made while its page may show; the
        // instantiator owns them, so they stay among the header's objects. A launcher's request
        // opens its page.
        Row {
            id: launchers
            objectName: "notchHeaderLaunchers"
            spacing: 8
            visible: root.services !== null && root.services.headerLauncherPageIds.length > 0
        }
        Instantiator {
            model: root.services ? root.services.headerLauncherPageIds : []
            Loader {
                id: launcher
                required property string modelData
                parent: launchers
                source: root.services ? root.services.pageHeaderLauncher(modelData) : ""
                onLoaded: item.services = Qt.binding(() => root.services ? root.services.pageServices(launcher.modelData) : null)
                Connections {
                    target: launcher.item
                    ignoreUnknownSignals: true
                    function onPageRequested() { root.services.selectRoute(launcher.modelData) }
                }
            }
        }

        SymbolButton {
            objectName: "tavik-notch-settings"
            systemImage: "gearshape.fill"
            symbolSize: 15
            symbolOpacity: 0.82
            Accessible.name: "Open Tavikly Dashboard"
            onClicked: root.services.openDashboard()
        }

        SymbolButton {
            objectName: "notchCollapse"
            systemImage: "chevron.up"
            symbolOpacity: 0.58
            text: "Collapse"
            Accessible.name: "Collapse"
            onClicked: root.services.collapse()
        }
    }
}
