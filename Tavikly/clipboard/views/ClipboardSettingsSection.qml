// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The clipboard's settings: the monitoring switch, the retention and encryption facts, the
// warning about records that cannot be decrypted, and "Clear Clipboard History" behind an
// in-window confirmation. Switching starts the running modules again (ClipboardSettingsModel).
ColumnLayout {
    id: root

    property ClipboardViewServices services
    readonly property string title: "Encrypted Clipboard"
    readonly property ClipboardSettingsModel model: settingsModel

    spacing: 10
    HueEnvironment.hue: THue.teal

    ClipboardSettingsModel {
        id: settingsModel
        services: root.services
    }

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
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        Text {
            text: valueRow.value
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TColor.textSecondary
            Accessible.name: valueRow.label + " " + valueRow.value
        }
    }

    Text {
        objectName: "clipboardSettingsTitle"
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TText {
            Layout.fillWidth: true
            text: "Monitor clipboard changes"
            textFormat: Text.PlainText
            font: SystemTextStyle.body
            color: TToken.textPrimary
        }
        TSwitch {
            objectName: "clipboardMonitoringSwitch"
            Accessible.name: "Monitor clipboard changes"
            isOn: settingsModel.monitoringEnabled
            onSwitched: (isOn) => settingsModel.setMonitoringEnabled(isOn)
        }
    }

    ValueRow { objectName: "clipboardRetention"; label: "Retention"; value: "500 items · 30 days · 250 MB" }
    ValueRow { objectName: "clipboardEncryption"; label: "Encryption"; value: "AES-GCM · keyring device key" }

    RowLayout {
        objectName: "clipboardUnreadableWarning"
        visible: settingsModel.hasUnreadableRecords
        Layout.fillWidth: true
        spacing: 6
        SymbolImage {
            Layout.alignment: Qt.AlignTop
            systemImage: "exclamationmark.triangle"
            size: SystemTextStyle.body.pixelSize
            color: TColor.caution
        }
        TText {
            Layout.fillWidth: true
            text: "Some items cannot be decrypted. You can remove them individually or reset history."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: SystemTextStyle.body
            color: TColor.caution
        }
    }

    TButton {
        objectName: "clipboardClearHistory"
        buttonStyle: "destructive"
        text: "Clear Clipboard History"
        enabled: settingsModel.canClearHistory
        onClicked: settingsModel.confirmClear = true
    }

    Popup {
        id: confirmation

        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 380
        padding: 24
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        visible: settingsModel.confirmClear
        onClosed: settingsModel.confirmClear = false

        background: Rectangle {
            radius: 12
            color: TToken.surfaceRaised
            border.width: 1
            border.color: TToken.border
        }

        // Named here: tests and assistive technology meet the dialog through its items.
        contentItem: ColumnLayout {
            objectName: "clipboardClearConfirmation"
            // The overlay is outside the section: the section's hue is handed on.
            HueEnvironment.hue: root.HueEnvironment.hue
            spacing: 12

            Text {
                Layout.fillWidth: true
                text: "Clear encrypted clipboard history?"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: SystemTextStyle.headline
                color: TToken.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TText {
                Layout.fillWidth: true
                text: "This permanently deletes all pinned and unpinned clipboard records from this computer."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TFont.body
                color: TToken.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 8
                Item { Layout.fillWidth: true }
                TButton {
                    objectName: "clipboardClearCancel"
                    text: "Cancel"
                    onClicked: settingsModel.confirmClear = false
                }
                TButton {
                    objectName: "clipboardClearConfirm"
                    buttonStyle: "destructive"
                    text: "Clear History"
                    onClicked: settingsModel.clearHistory()
                }
            }
        }
    }
}
