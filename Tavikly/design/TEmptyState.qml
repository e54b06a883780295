// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A centred stand-in for missing content: icon chip, title, message and an action below.
// It spans the width it is given; the message wraps at 320 pixels.
Item {
    id: root

    property string systemImage
    property string title
    property string message
    property HueColors hue: HueEnvironment.hue
    default property alias action: actionHolder.data

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 32
        spacing: 12

        TIconChip {
            objectName: "emptyStateChip"
            Layout.alignment: Qt.AlignHCenter
            systemImage: root.systemImage
            hue: root.hue
            size: "large"
        }
        Text {
            objectName: "emptyStateTitle"
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font: TFont.headline
            color: TToken.textPrimary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Hidden with its state, it is not read out beside what shows.
            Accessible.ignored: !visible
        }
        Text {
            objectName: "emptyStateMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            text: root.message
            textFormat: Text.PlainText
            font: TFont.body
            color: TToken.textSecondary
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // Hidden with its state, it is not read out beside what shows.
            Accessible.ignored: !visible
        }
        Item {
            id: actionHolder
            objectName: "emptyStateAction"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        Item { Layout.fillHeight: true }
    }
}
