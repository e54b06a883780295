// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// One place a file dragged onto the notch can go: the tray or a nearby device. It has no action
// of its own; the controller routes the drop, and the card lights up while the drag in progress
// is headed for it. The pointer resting over it only brightens its fill. A place this desktop
// cannot send to shows so, dimmed, and a drag headed for it is drawn as refused: its drop is.
Item {
    id: root

    //! "tray" or "airDrop"
    property string target: "tray"
    property string icon
    property string title
    property string subtitle
    property bool prominent: false
    property bool compact: false
    //! Whether the place takes files: nearby sharing may be missing on this desktop.
    property bool available: true
    //! The target the controller has chosen while a drag is placed or shared; empty otherwise.
    property string highlightedTarget
    readonly property bool headedFor: highlightedTarget !== "" && highlightedTarget === target
    readonly property bool highlighted: available && headedFor
    readonly property bool hovering: hover.hovered
    //! What the card says, shown and spoken, while its place takes nothing.
    readonly property string unavailableText: "Not available on this desktop"

    readonly property color systemBlue: "#0a84ff"
    readonly property color fillColor: highlighted ? Qt.rgba(0.04, 0.52, 1, 0.22)
                                     : prominent ? Qt.rgba(1, 1, 1, hovering ? 0.12 : 0.08)
                                     : Qt.rgba(1, 1, 1, hovering ? 0.10 : 0.055)

    objectName: "tavik-notch-drop-target-" + target
    Accessible.role: Accessible.Grouping
    Accessible.name: target === "airDrop" ? "Nearby sharing drop area" : "Files Tray drop area"
    Accessible.description: available ? "" : unavailableText

    HoverHandler { id: hover }

    Item {
        id: outline
        objectName: "dropTargetOutline"
        anchors.fill: parent

        // Both change with the quick hover motion the notch's other cards use.
        property color fill: root.fillColor
        property color stroke: root.highlighted ? root.systemBlue : Qt.rgba(1, 1, 1, root.headedFor ? 0.4 : 0.12)
        Behavior on fill { ColorAnimation { duration: TMotion.quick; easing.type: Easing.BezierSpline; easing.bezierCurve: TMotion.easeOut } }
        Behavior on stroke { ColorAnimation { duration: TMotion.quick; easing.type: Easing.BezierSpline; easing.bezierCurve: TMotion.easeOut } }
        readonly property real radius: Math.max(0, Math.min(14, width / 2, height / 2))

        Rectangle {
            anchors.fill: parent
            visible: !root.headedFor
            radius: outline.radius
            color: outline.fill
            border.color: outline.stroke
            border.width: 1
            antialiasing: true
        }
        // The dashes of a drag headed here are drawn with the shapes module, loaded with the
        // first such drag rather than with every page that shows a card.
        Loader {
            objectName: "dropTargetDashes"
            anchors.fill: parent
            active: root.headedFor
            source: "NotchDropTargetDashes.qml"
            onLoaded: {
                item.fromColor = Qt.binding(() => outline.fill)
                item.borderColor = Qt.binding(() => outline.stroke)
                item.radius = Qt.binding(() => outline.radius)
            }
        }
    }

    Row {
        objectName: "dropTargetCompactContent"
        anchors.centerIn: parent
        visible: root.compact
        opacity: root.available ? 1 : 0.4
        spacing: 6

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            systemImage: root.icon
            size: 13
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        TText {
            id: compactTitle
            anchors.verticalCenter: parent.verticalCenter
            // A long title shrinks a little to stay on the narrow card, then is cut.
            width: Math.min(implicitWidth, Math.max(0, root.width - 12 - 13 - 6))
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            font.family: SystemTextStyle.family
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.92)
        }
    }

    Column {
        objectName: "dropTargetFullContent"
        anchors.centerIn: parent
        visible: !root.compact
        opacity: root.available ? 1 : 0.4
        spacing: 5
        topPadding: 8
        bottomPadding: 8

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 20
            height: 20
            SymbolImage {
                anchors.centerIn: parent
                systemImage: root.icon
                size: 16
                color: Qt.rgba(1, 1, 1, 0.92)
            }
        }
        TText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            textFormat: Text.PlainText
            font.family: SystemTextStyle.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "white"
        }
        // Always present, so both cards keep one height.
        TText {
            objectName: "dropTargetSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.available ? root.subtitle : root.unavailableText
            textFormat: Text.PlainText
            font.family: SystemTextStyle.family
            font.pixelSize: 11
            color: Qt.rgba(1, 1, 1, 0.74)
        }
    }
}
