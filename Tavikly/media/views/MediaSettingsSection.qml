// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// The media settings: what plays now, the enhanced detection switch and what it found, a refresh
// by hand, and what the detection reads. Switching refreshes now playing (MediaSettingsModel).
ColumnLayout {
    id: root

    // The environment, as the media module hands it to its views.
    property QtObject services
    readonly property string title: "Media"
    readonly property MediaSettingsModel model: settingsModel

    spacing: 10

    MediaSettingsModel {
        id: settingsModel
        services: root.services
    }

    Text {
        objectName: "mediaSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TLabel {
        objectName: "mediaSettingsStatus"
        systemImage: "play.circle"
        text: settingsModel.status
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TText {
            Layout.fillWidth: true
            text: "Enhanced media detection"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        TSwitch {
            objectName: "mediaEnhancedDetectionSwitch"
            Accessible.name: "Enhanced media detection"
            isOn: settingsModel.enhancedDetectionEnabled
            onSwitched: (isOn) => settingsModel.setEnhancedDetectionEnabled(isOn)
        }
    }

    TLabel {
        objectName: "mediaSettingsDetectionStatus"
        systemImage: "dot.radiowaves.left.and.right"
        text: settingsModel.enhancedDetectionStatus
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }

    TButton {
        objectName: "mediaSettingsRefresh"
        text: "Refresh Now Playing"
        onClicked: settingsModel.refreshNowPlaying()
    }

    TText {
        objectName: "mediaSettingsExplanation"
        Layout.fillWidth: true
        text: "Enhanced detection reads every MPRIS player on the session bus, browsers among them. With it off, only Spotify is detected."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }
}
