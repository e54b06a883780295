// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// A label of the welcome page: symbol and title in the tint, on a capsule washed and outlined in it.
Item {
    id: root

    property string title
    property string systemImage
    property color tint: TColor.accentText

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    TRoundedShape {
        anchors.fill: parent
        radius: height / 2
        fromColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.18)
        borderColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.45)
        borderWidth: 1
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6

        SymbolImage {
            systemImage: root.systemImage
            size: SystemTextStyle.subheadlineSemibold.pixelSize + 2
            color: root.tint
        }
        Text {
            text: root.title
            textFormat: Text.PlainText
            font: SystemTextStyle.subheadlineSemibold
            color: root.tint
            Accessible.ignored: true
        }
    }
}
