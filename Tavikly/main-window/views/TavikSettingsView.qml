// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavikly

// The settings window's root view. Its other sections come with the settings views; for now it
// offers the switch for links without asking and the feature switches.
Item {
    id: root

    required property AppEnvironment environment

    TScene {
        anchors.fill: parent
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 18

            Item { implicitHeight: 6 }

            TSectionHeader {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                title: "Links"
            }
            RowLayout {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                spacing: 12

                Text {
                    Layout.fillWidth: true
                    text: "Run Tavikly links without asking"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.body
                    color: TToken.textPrimary
                }
                TSwitch {
                    objectName: "allowExternalURLCommands"
                    Accessible.name: "Run Tavikly links without asking"
                    isOn: root.environment.settings.allowExternalURLCommands
                    onSwitched: (isOn) => root.environment.settings.allowExternalURLCommands = isOn
                }
            }

            TSectionHeader {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                title: "Features"
            }
            ModuleToggleList {
                objectName: "settingsFeatures"
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                identifierPrefix: "settings-feature"
                enabledModules: root.environment.settings.enabledModules
                onEnabledModulesEdited: (modules) => root.environment.setEnabledModuleNames(modules)
            }

            Item { implicitHeight: 6 }
        }
    }
}
