// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The settings form, in the settings window and in the main window's settings section: the
// appearance and login item, the feature switches, each running module's own settings, links
// and setup, the privacy line and what this build is. Controls write the settings directly;
// what needs the system (login item, setup, updates) is SettingsViewModel's.
Item {
    id: root

    required property QtObject environment
    readonly property SettingsViewModel model: viewModel

    SettingsViewModel {
        id: viewModel
        environment: root.environment
        view: root
    }

    // A group of rows on a raised card, as a grouped form draws its sections.
    component Group: Rectangle {
        default property alias rows: column.data

        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 24
        radius: 10
        color: TToken.surfaceRaised
        border.width: 1
        border.color: TToken.border

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
        }
    }

    // A row's symbol, label and the line below it.
    component RowLabel: RowLayout {
        id: rowLabel
        property string systemImage
        property string text
        property string detail

        Layout.fillWidth: true
        spacing: 10

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            systemImage: rowLabel.systemImage
            size: 16
            color: TToken.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TText {
                Layout.fillWidth: true
                text: rowLabel.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TFont.body
                color: TToken.textPrimary
            }
            TText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: rowLabel.detail
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TFont.caption
                color: TToken.textSecondary
            }
        }
    }

    // A label on the left and its value on the right.
    component ValueRow: RowLayout {
        id: valueRow
        property string label
        property string value

        Layout.fillWidth: true
        spacing: 12

        TText {
            Layout.fillWidth: true
            text: valueRow.label
            textFormat: Text.PlainText
            font: TFont.body
            color: TToken.textPrimary
        }
        Text {
            text: valueRow.value
            textFormat: Text.PlainText
            font: TFont.body
            color: TToken.textSecondary
            Accessible.name: valueRow.label + " " + valueRow.value
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TColor.surface
    }

    TScrollView {
        id: scroll
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: form
            objectName: "settingsForm"
            x: 20
            width: scroll.availableWidth - 40
            spacing: 12

            Item { implicitHeight: 8 }

            // Header
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 16

                TIconChip {
                    systemImage: "gearshape"
                    hue: THue.graphite
                    size: "regular"
                }
                ColumnLayout {
                    spacing: 4
                    Text {
                        text: "Settings"
                        textFormat: Text.PlainText
                        font: TFont.title
                        color: TToken.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    TText {
                        text: "How Tavikly looks, starts, and which of its parts are on."
                        textFormat: Text.PlainText
                        font: TFont.body
                        color: TToken.textSecondary
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 16 }
            }

            TSectionHeader { objectName: "section-General"; title: "General" }
            Group {
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { systemImage: "circle.lefthalf.filled"; text: "Appearance" }
                    Row {
                        objectName: "appearancePicker"
                        spacing: 4
                        Repeater {
                            model: viewModel.appearanceChoices
                            TSegment {
                                required property appearanceChoice modelData
                                objectName: "appearance-" + modelData.value
                                text: modelData.title
                                isChosen: root.environment.settings.appearance === modelData.value
                                onChose: root.environment.settings.appearance = modelData.value
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel {
                        systemImage: "power"
                        text: "Launch Tavikly at login"
                        detail: "Tavikly remains a normal application on the panel and also provides a tray command center."
                    }
                    TSwitch {
                        objectName: "launch-at-login"
                        Accessible.name: "Launch Tavikly at login"
                        tint: TColor.accentText
                        isOn: viewModel.launchAtLogin
                        onSwitched: (isOn) => viewModel.setLaunchAtLogin(isOn)
                    }
                }
            }

            TSectionHeader {
                objectName: "section-Features"
                Layout.topMargin: 8
                title: "Features"
                subtitle: "Turn each part of Tavikly on or off. Its settings appear below while it is on."
            }
            ModuleToggleList {
                objectName: "settingsFeatures"
                Layout.fillWidth: true
                identifierPrefix: "settings-feature"
                enabledModules: root.environment.settings.enabledModules
                onEnabledModulesEdited: (modules) => root.environment.setEnabledModuleNames(modules)
            }

            Repeater {
                objectName: "moduleSettingsSections"
                model: viewModel.moduleSections
                Group {
                    id: sectionGroup
                    required property moduleSection modelData
                    objectName: "settings-section-" + modelData.module
                    Layout.topMargin: 8
                    ModuleViewHost {
                        Layout.fillWidth: true
                        source: sectionGroup.modelData.source
                        services: sectionGroup.modelData.services
                    }
                }
            }

            TSectionHeader { objectName: "section-Advanced"; Layout.topMargin: 8; title: "Advanced" }
            Group {
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel {
                        systemImage: "link"
                        text: "Let other apps and websites run Tavikly links without asking"
                        detail: "Links like tavikly://action/maximize can be sent by anything on your computer or a web page. By default you are asked first. Turn this on if you script Tavikly or use a launcher."
                    }
                    TSwitch {
                        objectName: "allowExternalURLCommands"
                        Accessible.name: "Let other apps and websites run Tavikly links without asking"
                        tint: TColor.accentText
                        isOn: root.environment.settings.allowExternalURLCommands
                        onSwitched: (isOn) => root.environment.settings.allowExternalURLCommands = isOn
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { systemImage: "sparkles"; text: "Setup"; detail: "Walk through features and permissions again." }
                    TButton {
                        objectName: "runSetupAgain"
                        text: "Run Setup Again"
                        onClicked: viewModel.runSetupAgain()
                    }
                }
            }

            TSectionHeader { objectName: "section-Privacy and Scope"; Layout.topMargin: 8; title: "Privacy and Scope" }
            Group {
                RowLabel { systemImage: "eye.slash"; text: "No analytics, advertising IDs, or behavioral telemetry" }
                TText {
                    Layout.fillWidth: true
                    text: "Clipboard source attribution and matching restored windows are best-effort. Tavikly does not use private APIs to manipulate virtual desktops, other apps’ window levels, or third-party tray items."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TFont.footnote
                    color: TToken.textSecondary
                }
            }

            TSectionHeader { objectName: "section-About"; Layout.topMargin: 8; title: "About" }
            Group {
                ValueRow { objectName: "version"; label: "Version"; value: viewModel.versionText }
                ValueRow { objectName: "requirement"; label: "Requires"; value: "X11 with an EWMH window manager" }
                ValueRow { objectName: "distribution"; label: "Distribution"; value: "Built from source" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    RowLabel { systemImage: "arrow.down.circle"; text: "Updates" }
                    TButton {
                        objectName: "checkForUpdates"
                        text: "Check for Updates"
                        onClicked: viewModel.checkForUpdates()
                    }
                }
            }

            Item { implicitHeight: 12 }
        }
    }
}
