// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Calendar

// The calendar's launcher in the pinned notch's header: a capsule with today's short weekday
// over the day of the month, and a dot, blue while an event is coming. A click asks for the
// calendar page.
T.AbstractButton {
    id: launcher

    property CalendarPageServices services

    //! The notch opens the calendar page.
    signal pageRequested()

    objectName: "tavik-notch-calendar-launcher"
    implicitWidth: 58
    implicitHeight: 28
    padding: 0
    hoverEnabled: true
    Accessible.name: services ? services.launcherAccessibilityLabel : ""
    Accessible.onPressAction: launcher.clicked()
    TToolTip {
        text: "Open calendar"
        visible: launcher.hovered
        delay: 600
    }
    onClicked: launcher.pageRequested()

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 4

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: -1

                Text {
                    objectName: "launcherWeekday"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: launcher.services ? launcher.services.weekdayText : ""
                    font.family: TFont.family
                    font.pixelSize: 8
                    font.weight: Font.Bold
                    color: Qt.rgba(1, 1, 1, 0.58)
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "launcherDay"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: launcher.services ? launcher.services.dayText : ""
                    font.family: TFont.family
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: "white"
                    textFormat: Text.PlainText
                }
            }
            Rectangle {
                objectName: "launcherEventDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 4
                height: 4
                radius: 2
                color: launcher.services && launcher.services.hasNextEvent ? "#0a84ff" : "transparent"
            }
        }
    }
}
