// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow
import VeskSurface

// The menu-bar command centre: a home page of the running modules' blocks under the header, a
// footer that opens the main window, its settings page or quits, and module panels reached by
// "More" or by the sections themselves. Home and panel swap with the route spring. Controls are
// found by their titles.
Item {
    id: root

    required property QtObject environment
    required property OpenWindowAction openWindow
    // The panel's height, from the screen it opens on.
    property real panelHeight: 680
    readonly property MenuBarContentModel model: contentModel

    implicitWidth: 300
    implicitHeight: panelHeight

    MenuBarContentModel {
        id: contentModel
        environment: root.environment
        openWindow: root.openWindow
    }

    SpringCurve {
        id: routeSpring
        response: 0.22
        dampingFraction: 0.85
    }

    // The panel on screen: kept while it leaves, so it does not turn into the stale panel then.
    property url shownPanelSource
    property QtObject shownPanelServices: null
    property string shownPanelKey
    readonly property bool showsPanel: contentModel.showsPanel

    function takePanel() {
        if (!contentModel.showsPanel)
            return
        shownPanelSource = contentModel.panelSource
        shownPanelServices = contentModel.panelServices
        shownPanelKey = contentModel.panelKey
    }

    Connections {
        target: contentModel
        function onRouteChanged() { root.takePanel() }
    }

    // The panel enters from the trailing edge and leaves towards the leading one; home enters
    // from the leading edge and leaves towards the trailing one, each with a fade.
    onShowsPanelChanged: {
        routeAnimation.stop()
        const width = stage.width
        homeLayer.x = showsPanel ? 0 : -width
        homeLayer.opacity = showsPanel ? 1 : 0
        panelLayer.x = showsPanel ? width : 0
        panelLayer.opacity = showsPanel ? 0 : 1
        homeMove.to = showsPanel ? width : 0
        homeFade.to = showsPanel ? 0 : 1
        panelMove.to = showsPanel ? 0 : -width
        panelFade.to = showsPanel ? 1 : 0
        if (TMotion.enabled && routeSpring.duration > 0) {
            routeAnimation.start()
        } else {
            homeLayer.x = homeMove.to
            homeLayer.opacity = homeFade.to
            panelLayer.x = panelMove.to
            panelLayer.opacity = panelFade.to
        }
    }

    ParallelAnimation {
        id: routeAnimation
        NumberAnimation {
            id: homeMove
            target: homeLayer
            property: "x"
            duration: routeSpring.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: routeSpring.bezierCurve
        }
        NumberAnimation {
            id: homeFade
            target: homeLayer
            property: "opacity"
            duration: routeSpring.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: routeSpring.bezierCurve
        }
        NumberAnimation {
            id: panelMove
            target: panelLayer
            property: "x"
            duration: routeSpring.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: routeSpring.bezierCurve
        }
        NumberAnimation {
            id: panelFade
            target: panelLayer
            property: "opacity"
            duration: routeSpring.duration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: routeSpring.bezierCurve
        }
    }

    Item {
        id: stage
        anchors.fill: parent
        anchors.margins: 12
        clip: true

        Item {
            id: homeLayer
            width: stage.width
            height: stage.height
            visible: opacity > 0
            enabled: !root.showsPanel

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ScrollView {
                    id: scroll
                    Layout.preferredWidth: 276
                    Layout.preferredHeight: contentModel.scrollHeight(root.panelHeight)
                    Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                    contentWidth: availableWidth
                    // The blocks end 8 above the scroll area's bottom edge.
                    contentHeight: homeStack.implicitHeight + 8
                    ScrollBar.vertical.policy: ScrollBar.AsNeeded
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                    ColumnLayout {
                        id: homeStack
                        width: scroll.availableWidth
                        spacing: 12

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            SymbolImage {
                                systemImage: "circle.grid.cross.fill"
                                size: SystemTextStyle.headline.pixelSize
                                color: HueEnvironment.hue.fill
                            }
                            Text {
                                text: "Tavikly"
                                textFormat: Text.PlainText
                                font: SystemTextStyle.headline
                                color: TToken.textPrimary
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Item { Layout.fillWidth: true }
                        }

                        Repeater {
                            model: contentModel.blocks

                            MenuBarBlockView {
                                required property menuBarBlock modelData
                                Layout.fillWidth: true
                                block: modelData
                                contentModel: root.model
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    implicitHeight: 21

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: TToken.border
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TButton {
                        objectName: "openMainWindow"
                        text: "Open Tavikly"
                        Accessible.name: text
                        onClicked: contentModel.openMainWindow()
                    }
                    TButton {
                        text: "Settings"
                        Accessible.name: text
                        onClicked: contentModel.openSection("settings")
                    }
                    Item { Layout.fillWidth: true }
                    TButton {
                        text: "Quit"
                        Accessible.name: text
                        onClicked: Qt.quit()
                    }
                }
            }
        }

        Item {
            id: panelLayer
            x: stage.width
            width: stage.width
            height: stage.height
            opacity: 0
            visible: opacity > 0
            enabled: root.showsPanel

            Loader {
                anchors.fill: parent
                // Also while it leaves, the stale panel as much as a module's.
                active: root.showsPanel || panelLayer.opacity > 0
                sourceComponent: root.shownPanelSource.toString() !== "" ? modulePanel : stalePanel
            }
        }
    }

    Component {
        id: modulePanel
        MenuBarSectionHost {
            contentModel: root.model
            source: root.shownPanelSource
            services: root.shownPanelServices
            panelKey: root.shownPanelKey
        }
    }

    Component {
        id: stalePanel
        ColumnLayout {
            spacing: 12

            MenuBarPanelChrome {
                Layout.fillWidth: true
                title: "Tavikly"
                actions: contentModel
            }
            TText {
                Layout.fillWidth: true
                text: "This panel is no longer available."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: SystemTextStyle.caption
                color: TColor.textSecondary
            }
            Item { Layout.fillHeight: true }
        }
    }
}
