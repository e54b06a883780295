// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// Setup's first page: the icon, the wordmark, one sentence and three labels.
Item {
    id: root

    implicitWidth: 640
    implicitHeight: column.implicitHeight + 120

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 60
        spacing: 22

        TaviklyAppIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 108
        }
        TaviklyWordmark {
            Layout.alignment: Qt.AlignHCenter
            size: "hero"
        }
        TText {
            objectName: "welcomeText"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            text: "Set up only the tools you want. " + "Tavikly" + " will ask for a system permission only when one of your choices needs it."
            textFormat: Text.PlainText
            font: SystemTextStyle.title3
            color: TToken.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            OnboardingWelcomePill { title: "Native"; systemImage: "macwindow"; tint: TColor.accentText }
            OnboardingWelcomePill { title: "Local-first"; systemImage: "externaldrive"; tint: TColor.tealText }
            OnboardingWelcomePill { title: "No telemetry"; systemImage: "eye.slash"; tint: TColor.permissionAccent }
        }
    }
}
