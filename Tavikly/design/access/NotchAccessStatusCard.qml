// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A notch page's card for a permission it lacks: the permission's symbol, what state it is in,
// what to do, and, when only the settings can help, a button that opens them; where Tavikly
// can ask for its own consent again, a button that does.
Column {
    id: root

    //! The card's texts (NotchAccessStatus).
    property var status
    //! The settings button was pressed.
    signal openSettings()
    //! The button that asks again was pressed.
    signal askAgain()

    //! The message wraps beyond this width.
    property real maximumWidth: 340

    spacing: 8

    SymbolImage {
        anchors.horizontalCenter: parent.horizontalCenter
        systemImage: root.status ? root.status.symbolName : ""
        size: 22
        color: "#0a84ff"
    }
    TText {
        objectName: "accessStatusHeading"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.status ? root.status.heading : ""
        font: SystemTextStyle.headline
        color: Qt.rgba(1, 1, 1, 0.92)
        textFormat: Text.PlainText
    }
    TText {
        objectName: "accessStatusMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.maximumWidth)
        text: root.status ? root.status.message : ""
        font: SystemTextStyle.caption
        color: Qt.rgba(1, 1, 1, 0.58)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    NotchBorderedButton {
        objectName: "accessStatusAskAgain"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.status !== undefined && root.status.askAgainTitle !== ""
        small: true
        text: root.status ? root.status.askAgainTitle : ""
        onClicked: root.askAgain()
    }
    NotchBorderedButton {
        objectName: "accessStatusSettings"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.status !== undefined && root.status.offersSettings
        small: true
        text: "Open Permissions"
        onClicked: root.openSettings()
    }
}
