// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Calendar

// The calendar's settings: the calendar service's status line.
ColumnLayout {
    id: root

    // The calendar service, as the calendar module hands it to its views.
    property QtObject services
    readonly property string title: "Calendar"

    spacing: 10

    Text {
        objectName: "calendarSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TLabel {
        objectName: "calendarSettingsStatus"
        systemImage: "calendar"
        text: root.services ? root.services.status : ""
    }
}
