// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly

// The first-run setup. Its pages come with the onboarding flow; for now it offers only the
// last step, "Start Using Tavikly" (also the Return key), reported through startUsing.
Item {
    id: root

    signal startUsing()

    focus: true
    Keys.onReturnPressed: root.startUsing()
    Keys.onEnterPressed: root.startUsing()

    TaviklyPageBackground {}

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 28

        TaviklyWordmark {
            Layout.alignment: Qt.AlignHCenter
            size: "hero"
        }
        TButton {
            Layout.alignment: Qt.AlignHCenter
            buttonStyle: "primary"
            text: "Start Using " + "Tavikly"
            Accessible.name: text
            onClicked: root.startUsing()
        }
    }
}
