// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The card of one feature module: icon chip, title and status pill, an optional switch, an
// accessory below and an optional action button. It holds no state: the switch reports a new
// value through toggled(), and the caller sets isOn from its own state.
TPanel {
    id: root

    property string title
    property string systemImage
    property HueColors hue: HueEnvironment.hue
    property string status
    // "positive", "neutral" or "caution"
    property string statusTone: "neutral"
    // Empty means no action button.
    property string actionTitle
    // Undefined means no switch.
    property var isOn: undefined
    default property alias accessory: accessoryHolder.data

    signal action()
    signal toggled(bool isOn)

    raised: false
    padding: 18
    radius: 14
    fillsHeight: true

    ColumnLayout {
        width: root.contentWidth
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            TIconChip {
                objectName: "moduleTileChip"
                Layout.alignment: Qt.AlignTop
                systemImage: root.systemImage
                hue: root.hue
                size: "regular"
            }
            // Placed by plain bindings rather than a layout: a width cap that changes while the
            // row lays itself out is missed by a nested layout, which then cuts the pill short.
            Item {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                implicitWidth: Math.max(tileTitle.implicitWidth, tileStatus.implicitWidth)
                implicitHeight: tileStatus.y + tileStatus.height

                Text {
                    id: tileTitle
                    objectName: "moduleTileTitle"
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    font: TFont.headline
                    color: TToken.textPrimary
                    elide: Text.ElideRight
                }
                TStatusPill {
                    id: tileStatus
                    objectName: "moduleTileStatus"
                    y: tileTitle.height + 5
                    width: Math.min(implicitWidth, parent.width)
                    title: root.status
                    tone: root.statusTone
                }
            }
            TSwitch {
                objectName: "moduleTileSwitch"
                track.objectName: "moduleTileSwitchTrack"
                Layout.alignment: Qt.AlignTop
                visible: root.isOn !== undefined
                // The caller owns the value: the switch shows what it says, not what was clicked.
                isOn: root.isOn === true
                tint: root.hue.fill
                offColor: TToken.border
                text: root.title
                Accessible.name: root.title
                onSwitched: (value) => root.toggled(value)
            }
        }

        Item {
            id: accessoryHolder
            objectName: "moduleTileAccessory"
            Layout.fillWidth: true
            implicitHeight: childrenRect.height
            visible: children.length > 0

            // The accessory is set in the caption style and the secondary text colour.
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    if (child.font !== undefined)
                        child.font = Qt.binding(() => TFont.caption)
                    if (child.color !== undefined && child.text !== undefined)
                        child.color = Qt.binding(() => TToken.textSecondary)
                }
            }
        }

        TButton {
            objectName: "moduleTileAction"
            visible: root.actionTitle.length > 0
            buttonStyle: "secondary"
            text: root.actionTitle
            onClicked: root.action()
        }
    }
}
