// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The notch's settings: its presentation, its display with a caption on that choice, its resting
// style on displays without a notch, its chord, and a button that shows it. NotchSettingsModel acts on each
// choice the user makes; opening the section changes nothing.
ColumnLayout {
    id: root

    // The environment, as the notch module hands it to its views.
    property QtObject services
    readonly property string title: "Tavikly Notch"
    readonly property NotchSettingsModel model: settingsModel

    spacing: 10

    NotchSettingsModel {
        id: settingsModel
        services: root.services
    }

    // A labelled row of segments, one per option ({title, value}); the chosen one is filled.
    component ChoiceRow: RowLayout {
        id: choiceRow
        property string label
        property string namePrefix
        property var options: []
        property string chosen
        signal chose(string value)

        Layout.fillWidth: true
        spacing: 12

        TText {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            text: choiceRow.label
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Flow {
            objectName: choiceRow.namePrefix + "Picker"
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 4
            Repeater {
                // Right to left, so the first option stays on the leading side.
                model: choiceRow.options.slice().reverse()
                TSegment {
                    id: segment
                    required property var modelData
                    objectName: choiceRow.namePrefix + "-" + (segment.modelData.value === "" ? "automatic" : segment.modelData.value)
                    text: segment.modelData.title
                    isChosen: choiceRow.chosen === segment.modelData.value
                    Accessible.name: choiceRow.label + ": " + segment.modelData.title
                    onChose: choiceRow.chose(segment.modelData.value)
                }
            }
        }
    }

    Text {
        objectName: "notchSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ChoiceRow {
        label: "Presentation"
        namePrefix: "notchPresentation"
        options: [{ title: "Persistent top surface", value: "persistent" }, { title: "On demand", value: "onDemand" }]
        chosen: settingsModel.presentationMode
        onChose: (value) => settingsModel.choosePresentationMode(value)
    }

    ChoiceRow {
        label: "Display"
        namePrefix: "notchDisplay"
        options: settingsModel.displayOptions
        chosen: settingsModel.displayID
        onChose: (value) => settingsModel.chooseDisplay(value)
    }

    TText {
        objectName: "notchDisplayCaption"
        Layout.fillWidth: true
        text: settingsModel.displayCaption
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }

    ChoiceRow {
        label: "Displays without a notch"
        namePrefix: "notchRestingStyle"
        options: [{ title: "Always show fake notch", value: "fakeNotch" }, { title: "Hide until hover or media", value: "hideUntilHover" }]
        chosen: settingsModel.restingStyle
        onChose: (value) => settingsModel.chooseRestingStyle(value)
    }

    ShortcutRow {
        objectName: "notchShortcut"
        label: "Shortcut"
        identifier: "vesk"
    }

    ShortcutResetButton {
        objectName: "notchShortcutReset"
        identifiers: ["vesk"]
    }

    TButton {
        objectName: "notchSettingsShow"
        text: "Show " + root.title
        onClicked: settingsModel.showNotch()
    }
}
