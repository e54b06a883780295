// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The tinted card around one or more toggle rows: a diagonal wash from the tint to the surface
// and an outline in the tint. It adds no inset; the rows bring their own.
Item {
    id: root

    property color tint: HueEnvironment.hue.highlight
    default property alias content: holder.data

    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight
    Layout.fillWidth: true

    TRoundedShape {
        objectName: "toggleCardBackground"
        anchors.fill: parent
        radius: 14
        fromColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.16)
        toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.92)
        borderColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.34)
        borderWidth: 1
    }

    ColumnLayout {
        id: holder
        anchors.fill: parent
        spacing: 0
    }
}
