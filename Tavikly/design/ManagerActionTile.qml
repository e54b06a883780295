// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A tile of the window-management pages: a small graphic, a title and a caption on a tinted
// card, highlighted when selected. It is a button only while it is interactive and has an
// action; a tile that is not interactive is disabled, graphic included, and looks it: drawn at
// 40 % opacity, as a disabled TButton is.
Item {
    id: root

    default property alias icon: iconHolder.data
    // Items under the words, such as the field that changes the tile's chord; they take their
    // own clicks, a click elsewhere on the tile is the tile's.
    property alias chords: chordHolder.data
    property string title
    property string caption
    property color captionColor: TColor.textSecondary
    property bool isSelected: false
    property bool isInteractive: true
    // A function to run on a click, or null for none.
    property var action: null
    // The title has no font of its own: it takes the one the surrounding view gives.
    property font font: Qt.application.font

    readonly property bool isButton: isInteractive && typeof action === "function"

    implicitWidth: content.implicitWidth + 24
    implicitHeight: Math.max(64, content.implicitHeight + 24)
    Layout.fillWidth: true
    enabled: isInteractive
    opacity: isInteractive ? 1.0 : 0.4
    activeFocusOnTab: isButton
    Accessible.role: isButton ? Accessible.Button : Accessible.Grouping
    Accessible.name: title
    Accessible.onPressAction: if (root.isButton) root.action()
    Keys.onSpacePressed: if (root.isButton) root.action()

    TRoundedShape {
        objectName: "actionTileBackground"
        anchors.fill: parent
        radius: 10
        fromColor: Qt.rgba(TColor.accentText.r, TColor.accentText.g, TColor.accentText.b, root.isSelected ? 0.28 : 0.12)
        toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.9)
        borderColor: Qt.rgba(TColor.accentText.r, TColor.accentText.g, TColor.accentText.b, root.isSelected ? 0.7 : 0.28)
        borderWidth: root.isSelected ? 1.5 : 1
    }

    // Under the words, so that the controls among them take their own clicks.
    MouseArea {
        objectName: "actionTileButton"
        anchors.fill: parent
        enabled: root.isButton
        visible: root.isButton
        onClicked: root.action()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            id: row
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            Item {
                id: iconHolder
                objectName: "actionTileIcon"
                implicitWidth: 24
                implicitHeight: 18
                Layout.alignment: Qt.AlignVCenter
                // The graphic is centred in its 24 by 18 frame.
                onChildrenChanged: {
                    for (let i = 0; i < children.length; ++i) {
                        const child = children[i]
                        child.anchors.centerIn = iconHolder
                    }
                }
            }
            // The words take the tile's width and no more: a long chord wraps inside the tile
            // instead of running over the next one.
            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 3

                Text {
                    objectName: "actionTileTitle"
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: root.font
                    color: TToken.textPrimary
                }
                TText {
                    objectName: "actionTileCaption"
                    Layout.fillWidth: true
                    text: root.caption
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: SystemTextStyle.captionMonospaced
                    color: root.captionColor
                }
            }
        }

        ColumnLayout {
            id: chordHolder
            objectName: "actionTileChords"
            Layout.fillWidth: true
            Layout.leftMargin: 36
            visible: children.length > 0
            spacing: 4
        }
    }
}
