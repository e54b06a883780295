// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// One segment of a row of choices, filled when its choice is the one in effect. A click, and a
// screen reader's or a switch device's press or toggle, choose exactly this segment through
// chose(); the segment then shows what its owner took up, so it never keeps a value of its own.
// Left to the button, an accessible toggle would flip `checked` alone: the segment would show
// chosen beside the one in effect and nothing would be saved.
TButton {
    id: root

    property bool isChosen: false
    signal chose()

    checkable: true
    checked: isChosen
    buttonStyle: checked ? "primary" : "secondary"
    // One size for every segment, whichever is chosen.
    topPadding: 7
    bottomPadding: 7
    leftPadding: 16
    rightPadding: 16
    font: TFont.caption
    onClicked: {
        checked = Qt.binding(() => root.isChosen)
        root.chose()
    }

    Accessible.onToggleAction: if (root.enabled) root.clicked()
}
