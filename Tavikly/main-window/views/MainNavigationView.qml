// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window's two columns: a sidebar of the visible sections, and the page of the
// selected section tinted with its hue. Rows are found by their titles.
Item {
    id: root

    required property QtObject environment
    readonly property NavigationModel navigation: navigationModel

    NavigationModel {
        id: navigationModel
        environment: root.environment
    }

    // The two columns, split by a hairline the pointer can drag: the sidebar is at least 210
    // wide, the page at least 770.
    Item {
        id: split

        readonly property real sidebarMinimum: 210
        readonly property real detailMinimum: 770
        // What the user dragged the sidebar to; the columns' minimums bound it.
        property real sidebarPreferred: sidebarMinimum
        readonly property real sidebarMaximum: width - detailMinimum - 1

        anchors.fill: parent

        Rectangle {
            id: sidebar
            objectName: "sidebar"
            width: Math.max(split.sidebarMinimum, Math.min(split.sidebarPreferred, split.sidebarMaximum))
            height: parent.height
            color: TToken.surface

            Text {
                id: sidebarTitle
                x: 16
                y: 14
                text: "Tavikly"
                textFormat: Text.PlainText
                font: SystemTextStyle.headline
                color: TToken.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            ListView {
                id: sections
                anchors.fill: parent
                anchors.topMargin: sidebarTitle.y + sidebarTitle.height + 10
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 2
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: navigationModel
                currentIndex: navigationModel.currentIndex
                highlightFollowsCurrentItem: false
                Accessible.role: Accessible.List
                Accessible.name: "Sections"

                delegate: Item {
                    id: row

                    required property int index
                    required property string section
                    required property string title
                    required property string systemImage
                    required property string hue
                    readonly property bool selected: ListView.isCurrentItem

                    width: ListView.view.width
                    height: 32
                    Accessible.role: Accessible.ListItem
                    Accessible.name: title
                    Accessible.selectable: true
                    Accessible.selected: selected
                    Accessible.onPressAction: navigationModel.select(section)

                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: TToken.textPrimary
                        opacity: row.selected ? 0.1 : (hover.hovered ? 0.05 : 0)
                    }

                    // Placed by plain bindings: a layout for two fixed pieces costs every row a layout pass.
                    TIconChip {
                        id: chip
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        size: "compact"
                        systemImage: row.systemImage
                        hue: THue.named(row.hue) ?? THue.graphite
                    }
                    Text {
                        x: chip.x + chip.width + 8
                        width: row.width - x - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.title
                        textFormat: Text.PlainText
                        font: SystemTextStyle.body
                        color: TToken.textPrimary
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }

                    HoverHandler { id: hover }
                    TapHandler { onTapped: navigationModel.select(row.section) }
                }
            }
        }

        Rectangle {
            id: handle
            x: sidebar.width
            // Over the page beside it, which its handle reaches into.
            z: 1
            width: 1
            height: parent.height
            color: TToken.border

            // Wider than the hairline it drags, as the pointer needs.
            MouseArea {
                objectName: "sidebarHandle"
                x: -2
                width: 5
                height: parent.height
                cursorShape: Qt.SplitHCursor
                preventStealing: true

                // How far the hairline lay from where the pointer took it.
                property real offset

                onPressed: (mouse) => offset = sidebar.width - mapToItem(split, mouse.x, 0).x
                onPositionChanged: (mouse) => {
                    // Kept within what the window allows now, so that it does not follow a wider window later.
                    if (pressed)
                        split.sidebarPreferred = Math.max(split.sidebarMinimum,
                                                          Math.min(mapToItem(split, mouse.x, 0).x + offset, split.sidebarMaximum))
                }
            }
        }

        Item {
            id: detail
            x: handle.x + handle.width
            // Never below nothing, as before the window has its size.
            width: Math.max(0, parent.width - x)
            height: parent.height
            HueEnvironment.hue: THue.named(navigationModel.detailHue) ?? THue.blue

            // The permission centre and the settings page are made from their files' addresses,
            // so that a start, which shows the dashboard, does not read them.
            Loader {
                id: page

                readonly property string shown: navigationModel.detailPage
                readonly property var files: ({
                    permissions: "PermissionCenterView.qml",
                    settings: "TavikSettingsView.qml"
                })

                // Made once complete, when the model knows the page, and again only when it changes.
                property bool complete: false

                function show() {
                    if (!complete)
                        return
                    if (files[shown]) {
                        const file = Qt.resolvedUrl(files[shown])
                        if (source.toString() !== file.toString())
                            setSource(file, { environment: root.environment })
                    } else {
                        sourceComponent = shown === "module" ? modulePage : dashboardPage
                    }
                }

                anchors.fill: parent
                onShownChanged: show()
                Component.onCompleted: {
                    complete = true
                    show()
                }
            }
        }
    }

    Component {
        id: dashboardPage
        DashboardView { environment: root.environment }
    }
    Component {
        id: modulePage
        ModuleViewHost {
            source: navigationModel.detailSource
            services: navigationModel.detailServices
            onOpenSection: (section) => navigationModel.select(section)
        }
    }
}
