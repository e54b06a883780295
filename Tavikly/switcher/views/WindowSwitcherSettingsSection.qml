// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Switcher

// The switcher's settings: the catalogue's count, the preview kind and the two chords (forward
// and reverse). A new preview kind applies to the next chord; the model weighs the permissions
// again.
ColumnLayout {
    id: root

    property SwitcherViewServices services
    readonly property string title: "Alt-Tab"
    readonly property WindowSwitcherSettingsModel model: settingsModel

    spacing: 8

    WindowSwitcherSettingsModel {
        id: settingsModel
        services: root.services
    }

    TText {
        objectName: "switcherSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
    }

    RowLayout {
        spacing: 10
        TText {
            text: "Catalog"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Item { Layout.fillWidth: true }
        TText {
            objectName: "switcherCatalogCount"
            text: settingsModel.catalogText
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textSecondary
        }
    }

    RowLayout {
        spacing: 10
        TText {
            text: "Window previews"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "switcherPreviewPicker"
            spacing: 4
            Repeater {
                model: settingsModel.previewChoices
                TSegment {
                    id: choice
                    required property string title
                    required property string value
                    objectName: "switcherPreview-" + choice.value
                    text: choice.title
                    isChosen: settingsModel.previewKind === choice.value
                    Accessible.name: choice.title
                    onChose: settingsModel.choosePreviewKind(choice.value)
                }
            }
        }
    }

    ShortcutRow {
        objectName: "switcherShortcut"
        label: "Shortcut"
        identifier: "switcher"
    }

    ShortcutRow {
        objectName: "switcherReverseShortcut"
        label: "Reverse shortcut"
        identifier: "switcher.reverse"
    }

    ShortcutResetButton {
        objectName: "switcherShortcutReset"
        identifiers: ["switcher", "switcher.reverse"]
    }

    TText {
        Layout.fillWidth: true
        objectName: "switcherShortcutNote"
        text: settingsModel.shortcutNote
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }
}
