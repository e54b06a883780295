// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The caution strip that asks the user to install the application properly before granting
// permissions. Views show it while TranslocationCheck.applies. It spans the width it is given.
Item {
    id: root

    objectName: "tavik-translocation-warning"
    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 28
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: "tavik-translocation-warning"
    Accessible.description: message.text

    TRoundedShape {
        objectName: "translocationBackground"
        anchors.fill: parent
        radius: 12
        fromColor: Qt.rgba(TColor.caution.r, TColor.caution.g, TColor.caution.b, 0.12)
        borderColor: Qt.rgba(TColor.caution.r, TColor.caution.g, TColor.caution.b, 0.35)
        borderWidth: 1
    }

    RowLayout {
        id: label
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        SymbolImage {
            objectName: "translocationSymbol"
            Layout.alignment: Qt.AlignTop
            systemImage: "exclamationmark.triangle.fill"
            size: SystemTextStyle.callout.pixelSize + 2
            color: TColor.caution
        }
        TText {
            id: message
            objectName: "translocationMessage"
            Layout.fillWidth: true
            text: "Move " + "Tavikly" + " to where your applications are installed before granting permissions. Running from Downloads can make the desktop's permission prompts fail or show incorrect status."
            textFormat: Text.PlainText
            font: SystemTextStyle.callout
            color: TToken.textPrimary
            wrapMode: Text.WordWrap
        }
    }
}
