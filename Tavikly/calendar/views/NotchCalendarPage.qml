// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Calendar

// The calendar page: the next events, or why there are none. While the notch asks for the
// calendar, or lacks it, a card says so; until the page's first refresh, a loading card.
Item {
    id: root

    property CalendarPageServices services

    objectName: "notchCalendarRoute"
    readonly property string content: pageModel.content

    CalendarPageModel {
        id: pageModel
        objectName: "calendarPageModel"
        host: root.services ? root.services.host : null
        detailHasRefreshed: root.services ? root.services.detailHasRefreshed : false
    }

    NotchAccessProgressCard {
        objectName: "calendarProgress"
        anchors.centerIn: parent
        visible: root.content === "waiting" || root.content === "loading"
        title: "Calendar"
        message: root.content === "waiting" ? "Waiting for calendar access…" : "Loading upcoming events…"
    }

    NotchAccessStatusCard {
        objectName: "calendarAccessCard"
        anchors.centerIn: parent
        visible: root.content === "accessStatus"
        status: pageModel.accessStatus
        onOpenSettings: pageModel.openPermissionSettings()
        onAskAgain: pageModel.askAgain()
    }

    Column {
        objectName: "calendarEventList"
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        visible: root.content === "events"

        Item {
            width: parent.width
            height: Math.max(todayTitle.height, upcoming.height)
            TText {
                id: todayTitle
                objectName: "calendarToday"
                text: pageModel.todayTitle
                font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })
                color: Qt.rgba(1, 1, 1, 0.92)
                textFormat: Text.PlainText
            }
            TText {
                id: upcoming
                anchors.right: parent.right
                anchors.baseline: todayTitle.baseline
                text: "Upcoming"
                font: SystemTextStyle.caption2
                color: Qt.rgba(1, 1, 1, 0.42)
                textFormat: Text.PlainText
            }
        }

        Repeater {
            model: pageModel.events
            Item {
                id: row
                required property var modelData
                objectName: "calendarEvent-" + modelData.id
                width: parent.width
                height: Math.max(title.height, time.height) + 6
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.timeText + ", " + modelData.title

                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    radius: 2.5
                    color: "#0a84ff"
                }
                Text {
                    id: time
                    objectName: "calendarEventTime"
                    anchors.verticalCenter: parent.verticalCenter
                    x: dot.width + 8
                    width: 48
                    text: row.modelData.timeText
                    font: SystemTextStyle.captionMonospaced
                    // Digits of one width; a long time ("11:30 PM") shrinks into the 48 rather than losing its marker.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    color: "#0a84ff"
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Text {
                    id: title
                    objectName: "calendarEventTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    x: time.x + time.width + 8
                    width: parent.width - x
                    text: row.modelData.title
                    font: SystemTextStyle.caption
                    color: Qt.rgba(1, 1, 1, 0.92)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
    }

    Column {
        objectName: "calendarEmptyState"
        anchors.centerIn: parent
        spacing: 7
        visible: root.content === "empty"

        NotchCalendarBadge {
            objectName: "calendarEmptyBadge"
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.name: pageModel.todayTitle
            NotchCalendarBadgeContent {
                weekdayText: pageModel.weekdayText
                dayText: pageModel.dayText
                hasNextEvent: pageModel.hasNextEvent
            }
        }
        TText {
            objectName: "calendarStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 24)
            text: pageModel.status
            font: SystemTextStyle.caption
            color: Qt.rgba(1, 1, 1, 0.58)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        NotchBorderedButton {
            objectName: "calendarSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            small: true
            text: "Calendar Settings"
            onClicked: pageModel.openPermissionSettings()
        }
    }
}
