// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A switch row: a symbol on a tinted tile, a title with a wrapping subtitle, and the switch at
// the trailing edge, all kept to the top. It holds no value: the switch reports a new value
// through toggled(), and the owner sets isOn. The row carries accessibilityIdentifier as its
// objectName and accessible name only when one is given.
Item {
    id: root

    property string systemImage
    property string title
    property string subtitle
    property bool isOn: false
    property color tint: HueEnvironment.hue.highlight
    property font iconFont: SystemTextStyle.title2
    property font titleFont: SystemTextStyle.headline
    property font subtitleFont: SystemTextStyle.callout
    property string accessibilityIdentifier

    signal toggled(bool isOn)

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 32
    Layout.fillWidth: true
    objectName: accessibilityIdentifier
    Accessible.name: accessibilityIdentifier
    Accessible.role: Accessible.Grouping

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Rectangle {
            objectName: "toggleRowTile"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
            radius: 8
            // The tint as a gentle gradient: a little lighter at the top.
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(root.tint, 1.12) }
                GradientStop { position: 1.0; color: root.tint }
            }

            SymbolImage {
                objectName: "toggleRowSymbol"
                anchors.centerIn: parent
                systemImage: root.systemImage
                size: root.iconFont.pixelSize
                color: "white"
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 4

            Text {
                objectName: "toggleRowTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font: root.titleFont
                color: TToken.textPrimary
                wrapMode: Text.WordWrap
            }
            TText {
                objectName: "toggleRowSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                font: root.subtitleFont
                color: TToken.textSecondary
                wrapMode: Text.WordWrap
            }
        }

        // The flexible gap before the switch is never narrower than 12.
        Item { Layout.preferredWidth: 12; Layout.minimumWidth: 12 }

        TSwitch {
            objectName: "toggleRowSwitch"
            Layout.alignment: Qt.AlignTop
            isOn: root.isOn
            // The title is the switch's accessible label; nothing is drawn beside it.
            Accessible.name: root.title
            onSwitched: (value) => root.toggled(value)
        }
    }
}
