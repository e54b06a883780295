// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A notch page's card while it waits: a small spinner, a title and a line saying what for.
Column {
    id: root

    property string title
    property string message

    spacing: 8

    TBusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 16
        height: 16
        running: root.visible
        Accessible.ignored: true
    }
    TText {
        objectName: "accessProgressTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        font: SystemTextStyle.headline
        color: Qt.rgba(1, 1, 1, 0.92)
        textFormat: Text.PlainText
    }
    TText {
        objectName: "accessProgressMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.message
        font: SystemTextStyle.caption
        color: Qt.rgba(1, 1, 1, 0.58)
        textFormat: Text.PlainText
    }
}
