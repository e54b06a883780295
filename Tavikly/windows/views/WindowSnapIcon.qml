// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The small picture of a window action: a miniature screen with the part the action gives the
// window filled in, or the action's symbol when it has no fixed region. Always 24 by 18. It has
// no colour of its own: its container sets `color`.
Item {
    id: root

    // The action's raw value.
    property string action
    property color color: TToken.textPrimary

    readonly property var filled: WindowSnapIconRegions.filledRect(root.action)
    readonly property bool hasRegion: filled !== undefined

    width: 24
    height: 18
    implicitWidth: 24
    implicitHeight: 18
    Accessible.ignored: hasRegion

    Rectangle {
        objectName: "snapIconOutline"
        visible: root.hasRegion
        x: 1
        y: 1
        width: 22
        height: 16
        radius: 3
        color: "transparent"
        // A Rectangle's border lies inside its bounds, so the outline never grows past 22 by 16.
        border.width: 1.25
        border.color: root.color

        Rectangle {
            objectName: "snapIconRegion"
            x: root.hasRegion ? root.filled.x : 0
            y: root.hasRegion ? root.filled.y : 0
            width: root.hasRegion ? root.filled.width : 0
            height: root.hasRegion ? root.filled.height : 0
            radius: 1.4
            color: root.color
        }
    }

    // Made only for actions without a region, so no symbol is looked up for the others.
    Loader {
        objectName: "snapIconSymbol"
        active: !root.hasRegion && root.action.length > 0
        visible: active
        anchors.centerIn: parent
        sourceComponent: SymbolImage {
            systemImage: WindowActionInfo.systemImage(root.action)
            size: 16
            color: root.color
            Accessible.ignored: false
            Accessible.name: WindowActionInfo.title(root.action)
        }
    }
}
