// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Design
import Tavikly.Media

// Previous, play/pause and next for what plays now. Play/pause shows "pause.fill" while the
// track plays and "play.fill" otherwise, following the media service, which flips it at once on
// a press. The buttons are never disabled: with nothing to control a press does nothing, and
// their glyphs are dimmed so that they do not look as if they would act.
Row {
    id: root

    property MediaPageServices services
    property real symbolSize: 15
    property color color: "white"
    //! The glyphs' opacity while nothing plays.
    readonly property real idleOpacity: 0.35

    spacing: 10

    NotchMediaModel {
        id: media
        services: root.services
    }

    component TransportButton: T.AbstractButton {
        id: button
        property string systemImage
        property string command
        implicitWidth: 22
        implicitHeight: 22
        padding: 0
        Accessible.onPressAction: button.clicked()
        background: Item {}
        contentItem: Item {
            SymbolImage {
                objectName: "glyph"
                anchors.centerIn: parent
                systemImage: button.systemImage
                size: root.symbolSize
                color: root.color
                opacity: !media.hasSnapshot ? root.idleOpacity : button.pressed ? 0.6 : 1
            }
        }
        onClicked: media.perform(command)
    }

    TransportButton {
        objectName: "mediaPrevious"
        text: "Previous"
        Accessible.name: "Previous"
        systemImage: "backward.fill"
        command: "previous"
    }
    TransportButton {
        objectName: "mediaPlayPause"
        readonly property bool showsPause: media.playPauseSymbol === "pause.fill"
        text: showsPause ? "Pause" : "Play"
        Accessible.name: text
        systemImage: media.playPauseSymbol
        command: "playPause"
    }
    TransportButton {
        objectName: "mediaNext"
        text: "Next"
        Accessible.name: "Next"
        systemImage: "forward.fill"
        command: "next"
    }
}
