// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Windows

// The window-management settings: the gap window actions leave around and between windows.
// Moving the slider writes the setting at once; the next action uses it.
ColumnLayout {
    id: root

    property WindowViewServices services
    readonly property string title: "Window Manager"
    readonly property WindowManagerSettingsModel model: settingsModel

    spacing: 8

    WindowManagerSettingsModel {
        id: settingsModel
        services: root.services
    }

    TText {
        objectName: "windowSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
    }

    RowLayout {
        spacing: 10
        TText {
            text: "Gap"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Slider {
            id: slider
            objectName: "windowGapSlider"
            Layout.preferredWidth: 180
            from: settingsModel.minimumGap
            to: settingsModel.maximumGap
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: settingsModel.gap
            Accessible.name: "Gap"
            onMoved: settingsModel.gap = value
        }
        TText {
            objectName: "windowGapLabel"
            Layout.preferredWidth: 42
            text: settingsModel.gapLabel
            textFormat: Text.PlainText
            // Monospaced, so the label keeps its place as the digits change.
            font.family: SystemTextStyle.monospaceFamily
            font.pixelSize: SystemTextStyle.body.pixelSize
            color: TToken.textPrimary
        }
    }

    TText {
        Layout.fillWidth: true
        text: "Window actions use the visible display frame, keeping clear of the panels."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }
}
