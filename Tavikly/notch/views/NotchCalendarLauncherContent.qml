// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// Inside the header's calendar launcher: today's short weekday over the day of the month, and a
// dot, blue while an event is coming.
Row {
    id: root

    property NotchViewServices services

    spacing: 4

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: -1

        Text {
            objectName: "launcherWeekday"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.services ? root.services.calendarWeekdayText : ""
            font.family: TFont.family
            font.pixelSize: 8
            font.weight: Font.Bold
            color: Qt.rgba(1, 1, 1, 0.58)
            textFormat: Text.PlainText
        }
        Text {
            objectName: "launcherDay"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.services ? root.services.calendarDayText : ""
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
        color: root.services && root.services.hasNextCalendarEvent ? "#0a84ff" : "transparent"
    }
}
