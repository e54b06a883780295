// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The pinned notch's first page: one row of tiles to the notch's width. The main tile (the
// media page's card or the camera launcher), the clipboard page's card while the clipboard module runs,
// then a narrow launcher for every other module listed for the notch. What the tiles' base widths
// leave goes to the clipboard card when it shows, else to the main tile.
Item {
    id: root

    property NotchViewServices services
    readonly property string main: services ? services.homeMain : ""
    readonly property var others: services ? services.homeOthers : []
    readonly property bool includesClipboard: services !== null && services.includesClipboard
    readonly property var row: services ? services.homeRow(main, others, width) : undefined

    objectName: "tavik-notch-home"
    Accessible.role: Accessible.Grouping
    Accessible.name: "tavik-notch-home"

    // A tile: its content padded 8, on a faint rounded plate.
    component Tile: Rectangle {
        default property alias content: inner.data
        height: root.height
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.055)
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 8
        }
    }

    // The camera launcher: opens the camera page.
    component CameraLauncher: Item {
        objectName: "homeCameraTile"
        width: 42
        height: parent ? parent.height : 0
        Accessible.role: Accessible.Button
        Accessible.name: "Camera"
        Accessible.onPressAction: root.services.selectRoute("camera")
        UtilityTileLabel {
            anchors.centerIn: parent
            width: 42
            systemImage: "camera.fill"
            caption: "Camera"
            contentColor: "#0a84ff"
        }
        TapHandler { onTapped: root.services.selectRoute("camera") }
    }

    // A page's home card, as its feature contributed it: made with the page's services, told
    // whether home shows (`homeShown`, when it asks); its request opens the page.
    component ContributedCard: Loader {
        id: contributed
        required property string page
        source: root.services ? root.services.pageHomeCard(page) : ""
        onLoaded: {
            item.services = root.services.pageServices(page)
            if (item.hasOwnProperty("homeShown"))
                item.homeShown = Qt.binding(() => root.services !== null && root.services.notch.contentRoute === "home")
        }
        Connections {
            target: contributed.item
            ignoreUnknownSignals: true
            function onPageRequested() { root.services.selectRoute(contributed.page) }
        }
    }

    Row {
        spacing: 7
        height: root.height

        Tile {
            objectName: "homeMainTile"
            visible: root.main === "media" || root.main === "cameraMirror"
            width: root.row ? root.row.mainWidth : 0

            ContributedCard {
                anchors.fill: parent
                active: root.main === "media"
                page: "media"
            }
            Loader {
                height: parent.height
                active: root.main === "cameraMirror"
                sourceComponent: CameraLauncher {}
            }
        }

        Tile {
            objectName: "homeClipboardTile"
            visible: root.includesClipboard
            width: root.row ? root.row.clipboardWidth : 0
            ContributedCard {
                anchors.fill: parent
                active: root.includesClipboard
                page: "clipboard"
            }
        }

        Repeater {
            model: root.others
            Item {
                required property string modelData
                required property int index
                objectName: "homeLauncher-" + modelData
                width: root.row ? root.row.otherWidths[index] : 0
                height: root.height
                visible: modelData === "cameraMirror"
                Loader {
                    height: parent.height
                    active: parent.modelData === "cameraMirror"
                    sourceComponent: CameraLauncher {}
                }
            }
        }
    }
}
