// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The card every page is built of: content inset by padding on a rounded surface with a
// one-pixel border and, in the light appearance only, a faint shadow. It spans the width it is
// given; with fillsHeight it also spans the height, content kept at the top.
Item {
    id: root

    property bool raised: false
    property real padding: 16
    property real radius: 14
    property bool fillsHeight: false
    default property alias content: holder.data
    readonly property real contentWidth: holder.width

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    Layout.fillWidth: true
    Layout.fillHeight: fillsHeight

    TShadow {
        anchors.fill: parent
        cornerRadius: root.radius
        blurRadius: 3
        offsetY: 1
        strength: TToken.dark ? 0 : 0.05
    }

    Rectangle {
        id: surface
        objectName: "panelSurface"
        anchors.fill: parent
        radius: root.radius
        color: root.raised ? TToken.surfaceRaised : TToken.surface
        border.width: 1
        border.color: TToken.border
    }

    Item {
        id: holder
        x: root.padding
        y: root.padding
        width: Math.max(0, root.width - 2 * root.padding)
        height: root.fillsHeight ? Math.max(0, root.height - 2 * root.padding) : childrenRect.height
    }
}
