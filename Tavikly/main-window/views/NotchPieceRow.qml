// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One notch piece in the notch tile: its chip, title and "Main piece" or job line, "Swap" while
// it is in the notch but not first, and a switch that reads on while it is in the notch. It
// holds no state: clicks come out as swapped() and switched().
RowLayout {
    id: root

    required property notchModuleRow piece
    readonly property HueColors hueColors: THue.named(piece.hue) ?? THue.graphite

    signal swapped()
    signal switched(bool isOn)

    objectName: "dashboard-module-" + piece.id
    spacing: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: objectName

    TIconChip {
        systemImage: root.piece.systemImage
        hue: root.hueColors
        size: "small"
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: root.piece.title
            textFormat: Text.PlainText
            font: TFont.bodyEmphasized
            color: TToken.textPrimary
            elide: Text.ElideRight
        }
        TText {
            objectName: "notchPieceSubtitle"
            Layout.fillWidth: true
            text: root.piece.subtitle
            textFormat: Text.PlainText
            font: TFont.caption
            color: TToken.textSecondary
            elide: Text.ElideRight
        }
    }
    Item {
        Layout.minimumWidth: 12
    }
    TButton {
        objectName: "notch-swap-" + root.piece.id
        visible: root.piece.canSwap
        buttonStyle: "secondary"
        text: "Swap"
        Accessible.name: objectName
        Accessible.description: text
        onClicked: root.swapped()
    }
    TSwitch {
        objectName: "notchPieceSwitch"
        isOn: root.piece.inNotch
        tint: root.hueColors.text
        text: root.piece.title
        Accessible.name: root.piece.title
        onSwitched: (isOn) => root.switched(isOn)
    }
}
