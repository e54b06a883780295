// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Calendar

// Inside the calendar badge: today's short weekday in white on a red band, and below it the day
// of the month on a light card with a dot, blue while an event is coming.
Column {
    id: root

    property string weekdayText
    property string dayText
    property bool hasNextEvent: false

    width: 48
    spacing: 0

    // The band's top and the card's bottom follow the badge's rounded corners.
    Item {
        width: 48
        height: 15
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 11
            radius: 11
            color: Qt.rgba(1, 0.23, 0.19, 0.92)
        }
        Text {
            objectName: "badgeWeekday"
            anchors.fill: parent
            text: root.weekdayText
            font.family: TFont.family
            font.pixelSize: 7
            font.weight: Font.Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
    }
    Item {
        width: 48
        height: 43
        clip: true
        Rectangle {
            y: -11
            width: parent.width
            height: parent.height + 11
            radius: 11
            color: Qt.rgba(0.94, 0.94, 0.94, 1)
        }
        Text {
            objectName: "badgeDay"
            anchors.fill: parent
            text: root.dayText
            font.family: TFont.family
            font.pixelSize: 22
            font.weight: Font.Bold
            color: Qt.rgba(0, 0, 0, 0.86)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
        Rectangle {
            objectName: "badgeEventDot"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            width: 4
            height: 4
            radius: 2
            color: root.hasNextEvent ? "#0a84ff" : "transparent"
        }
    }
}
