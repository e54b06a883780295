// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// Setup's last page: a summary of the choices, read from the model; no controls of its own.
Item {
    id: root

    required property OnboardingModel model

    implicitWidth: 600
    implicitHeight: column.implicitHeight + 56

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 28
        spacing: 22

        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            systemImage: "checkmark.circle.fill"
            size: 64
            color: TColor.permissionAccent
        }
        TText {
            Layout.alignment: Qt.AlignHCenter
            text: "Ready for your setup"
            Accessible.role: Accessible.Heading
            textFormat: Text.PlainText
            font: SystemTextStyle.largeTitleBold
            color: TToken.textPrimary
        }

        Item {
            objectName: "readySummary"
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            implicitHeight: rows.implicitHeight + 44

            TRoundedShape {
                anchors.fill: parent
                radius: 16
                fromColor: Qt.rgba(TColor.accentHighlight.r, TColor.accentHighlight.g, TColor.accentHighlight.b, 0.16)
                toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.92)
                borderColor: Qt.rgba(TColor.accentHighlight.r, TColor.accentHighlight.g, TColor.accentHighlight.b, 0.34)
                borderWidth: 1
            }

            ColumnLayout {
                id: rows
                anchors.fill: parent
                anchors.margins: 22
                spacing: 14

                Repeater {
                    model: root.model.summaryRows

                    OnboardingSummaryRow {
                        required property onboardingModuleSummary modelData
                        objectName: "summaryModule"
                        Layout.leftMargin: modelData.indented ? 18 : 0
                        systemImage: modelData.systemImage
                        title: modelData.title
                        font: modelData.indented ? SystemTextStyle.subheadline : SystemTextStyle.body
                    }
                }
                OnboardingSummaryRow {
                    objectName: "summaryCoreOnly"
                    visible: root.model.summaryRows.length === 0
                    systemImage: "circle.grid.cross"
                    title: "Core " + "Tavikly" + " surfaces only"
                }
                OnboardingSummaryRow {
                    objectName: "summaryLogin"
                    systemImage: "power"
                    title: root.model.launchAtLogin ? "Opens at login" : "Starts only when you open it"
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: TToken.border
                }
                OnboardingSummaryRow {
                    objectName: "summaryClipboard"
                    visible: root.model.selectedModules.indexOf("clipboardHistory") >= 0
                    systemImage: "key.fill"
                    title: "Clipboard payloads use AES-GCM with a device-only keyring key"
                }
            }
        }
    }
}
