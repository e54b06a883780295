// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Camera

// The camera mirror's settings: the camera mirror's status line.
ColumnLayout {
    id: root

    // The camera mirror service, as the camera mirror module hands it to its views.
    property QtObject services
    readonly property string title: "Camera Mirror"

    spacing: 10

    Text {
        objectName: "cameraSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TLabel {
        objectName: "cameraSettingsStatus"
        systemImage: "camera"
        text: root.services ? root.services.status : ""
    }
}
