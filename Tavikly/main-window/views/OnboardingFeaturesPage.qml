// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// Setup's feature page: the module switches, the thumbnail notice while the window switcher is
// chosen, the gesture switch while window management is chosen, and opening at login. Every
// switch edits the model's choices only; nothing is stored until setup finishes.
Item {
    id: root

    required property OnboardingModel model

    implicitWidth: 720
    implicitHeight: column.implicitHeight + 72

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 36
        spacing: 18

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            TText {
                Layout.fillWidth: true
                text: "Choose what you want to use"
                Accessible.role: Accessible.Heading
                textFormat: Text.PlainText
                font: SystemTextStyle.largeTitleBold
                color: TToken.textPrimary
                wrapMode: Text.WordWrap
            }
            TText {
                Layout.fillWidth: true
                text: "You can change these choices later in Settings."
                textFormat: Text.PlainText
                font: SystemTextStyle.body
                color: TToken.textSecondary
                wrapMode: Text.WordWrap
            }
        }

        ModuleToggleList {
            objectName: "featureList"
            Layout.fillWidth: true
            identifierPrefix: "feature"
            enabledModules: root.model.selectedModules
            onEnabledModulesEdited: (modules) => root.model.setSelectedModuleNames(modules)
        }

        Item {
            id: notice
            objectName: "window-thumbnails"
            visible: root.model.selectedModules.indexOf("windowSwitcher") >= 0
            Layout.fillWidth: true
            implicitHeight: noticeRow.implicitHeight + 32
            Accessible.role: Accessible.StaticText
            Accessible.name: "window-thumbnails"
            Accessible.description: noticeText.text

            TRoundedShape {
                anchors.fill: parent
                radius: 14
                fromColor: Qt.rgba(TColor.violetText.r, TColor.violetText.g, TColor.violetText.b, 0.16)
                toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.92)
                borderColor: Qt.rgba(TColor.violetText.r, TColor.violetText.g, TColor.violetText.b, 0.34)
                borderWidth: 1
            }
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8

                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    systemImage: "rectangle.inset.filled.and.person.filled"
                    size: SystemTextStyle.callout.pixelSize + 2
                    color: TToken.textSecondary
                }
                TText {
                    id: noticeText
                    Layout.fillWidth: true
                    text: "Alt-Tab uses still window snapshots by default. " + "Tavikly" + " will request Screen Capture together with Accessibility; switching still works with app icons if you decline."
                    textFormat: Text.PlainText
                    font: SystemTextStyle.callout
                    color: TToken.textSecondary
                    wrapMode: Text.WordWrap
                }
            }
        }

        OnboardingToggleCard {
            visible: root.model.selectedModules.indexOf("windowManagement") >= 0
            tint: TColor.accentText

            OnboardingToggleRow {
                systemImage: "hand.draw"
                title: "Touchpad swipe gestures"
                subtitle: "Hold a modifier and swipe to snap the focused window. Requires Touchpad Gestures."
                isOn: root.model.gestureEnabled
                tint: TColor.accentText
                iconFont: SystemTextStyle.title2
                titleFont: SystemTextStyle.headline
                subtitleFont: SystemTextStyle.callout
                accessibilityIdentifier: "gesture-enabled"
                onToggled: (value) => root.model.gestureEnabled = value
            }
        }

        OnboardingToggleCard {
            tint: TColor.accentHighlight

            OnboardingToggleRow {
                systemImage: "power"
                title: "Open Tavikly at login"
                subtitle: "This uses the desktop's autostart and can be changed at any time."
                isOn: root.model.launchAtLogin
                tint: TColor.accentHighlight
                iconFont: SystemTextStyle.title2
                titleFont: SystemTextStyle.headline
                subtitleFont: SystemTextStyle.callout
                accessibilityIdentifier: "launch-at-login"
                onToggled: (value) => root.model.launchAtLogin = value
            }
        }
    }
}
