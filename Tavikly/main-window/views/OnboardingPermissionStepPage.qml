// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// One permission step: the shield tile, the title, a dot per step, and the step's card with its
// state, purpose, message and the running build; while the step is open, its actions and a note.
// Everything shown and done is the model's.
Item {
    id: root

    required property OnboardingModel model
    readonly property string kind: model.currentPermissionStep

    objectName: "permissionStep"
    implicitWidth: 580 + 96
    implicitHeight: column.implicitHeight + 96

    function dotColor(role) {
        switch (role) {
        case "permissionAccent": return TColor.permissionAccent
        case "accent": return HueEnvironment.hue.fill
        case "secondary": return TToken.textSecondary
        default: return Qt.rgba(TToken.textSecondary.r, TToken.textSecondary.g, TToken.textSecondary.b, 0.35)
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 48
        spacing: 22

        TRoundedShape {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 88
            implicitHeight: 88
            radius: 24
            fromColor: Qt.lighter(TColor.permissionAccent, 1.25)
            toColor: TColor.permissionAccent

            SymbolImage {
                anchors.centerIn: parent
                systemImage: "lock.shield.fill"
                size: 58
                // The tile's symbol is white in both appearances.
                color: "white"
            }
        }
        TText {
            Layout.alignment: Qt.AlignHCenter
            text: "Permissions for your choices"
            Accessible.role: Accessible.Heading
            textFormat: Text.PlainText
            font: SystemTextStyle.largeTitleBold
            color: TToken.textPrimary
        }
        Row {
            objectName: "stepDots"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            Repeater {
                model: root.model.stepDots

                Rectangle {
                    required property onboardingStepDot modelData
                    objectName: "stepDot-" + modelData.kind
                    width: 8
                    height: 8
                    radius: 4
                    color: root.dotColor(modelData.role)
                }
            }
        }

        Item {
            objectName: "stepCard"
            Layout.fillWidth: true
            Layout.maximumWidth: 580
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: card.implicitHeight + 36

            TRoundedShape {
                anchors.fill: parent
                radius: 14
                fromColor: Qt.rgba(TColor.permissionAccent.r, TColor.permissionAccent.g, TColor.permissionAccent.b, 0.16)
                toColor: Qt.rgba(TColor.surface.r, TColor.surface.g, TColor.surface.b, 0.92)
                borderColor: Qt.rgba(TColor.permissionAccent.r, TColor.permissionAccent.g, TColor.permissionAccent.b, 0.34)
                borderWidth: 1
            }

            ColumnLayout {
                id: card
                anchors.fill: parent
                anchors.margins: 18
                spacing: 12

                // The title and the state pill are anchored, not laid out: a row layout kept the
                // width an earlier step's word had when the page was not shown yet, so setup's
                // first step on show could read "Unava…".
                Item {
                    objectName: "stepHeader"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(titleRow.implicitHeight, statePill.implicitHeight)

                    Row {
                        id: titleRow
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            systemImage: PermissionTexts.symbolName(root.kind)
                            size: SystemTextStyle.headline.pixelSize + 3
                            color: TToken.textPrimary
                        }
                        Text {
                            objectName: "stepTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: PermissionTexts.title(root.kind)
                            textFormat: Text.PlainText
                            font: SystemTextStyle.headline
                            color: TToken.textPrimary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    StatusPill {
                        id: statePill
                        objectName: "stepState"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        title: PermissionTexts.stateLabel(root.model.currentStepState)
                        tone: PermissionTexts.stateTone(root.model.currentStepState)
                    }
                }
                TText {
                    objectName: "stepPurpose"
                    Layout.fillWidth: true
                    text: PermissionTexts.purpose(root.kind)
                    textFormat: Text.PlainText
                    font: SystemTextStyle.callout
                    color: TToken.textSecondary
                    wrapMode: Text.WordWrap
                }
                TText {
                    objectName: "stepNeededFor"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: root.model.neededFor
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: TToken.textTertiary
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "stepMessage"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: root.model.currentStepMessage
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: root.model.currentStepMessageIsRelaunchHint ? THue.blue.text : TColor.caution
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                // Selectable, so the path it names can be copied.
                TextEdit {
                    objectName: "stepDiagnostic"
                    visible: root.model.showsDiagnostic
                    Layout.fillWidth: true
                    text: root.model.buildSummary
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font: SystemTextStyle.caption
                    color: TToken.textTertiary
                    selectionColor: HueEnvironment.hue.fill
                    selectedTextColor: HueEnvironment.hue.onFill
                    wrapMode: TextEdit.Wrap
                    // Read as the permission card reads its build summary: static text saying it.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        ColumnLayout {
            objectName: "stepActions"
            visible: root.model.showsActions
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 580
            spacing: 12

            Flow {
                Layout.fillWidth: true
                Layout.preferredWidth: 580
                spacing: 12

                TButton {
                    id: primary
                    objectName: "stepPrimary"
                    buttonStyle: "primary"
                    text: root.model.primaryButtonTitle
                    enabled: root.model.primaryButtonEnabled
                    onClicked: root.model.performPrimaryPermissionAction()

                    TBusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        running: root.model.isRequestingPermission
                        visible: running
                    }
                }
                TButton {
                    visible: root.model.canShowPromptForCurrentStep
                    text: "Show How It's Granted"
                    onClicked: root.model.openSystemSettingsForCurrentStep()
                }
                TButton {
                    visible: root.model.showsCheckAgain
                    text: "Check Again"
                    onClicked: root.model.checkCurrentPermissionAgain()
                }
                TButton {
                    visible: root.model.showsRevealButton
                    text: "Show App in File Manager"
                    onClicked: root.model.revealRunningApp()
                }
                TButton {
                    text: "Skip for now"
                    onClicked: root.model.skipPermissionStep()
                }
            }
            TText {
                Layout.fillWidth: true
                text: "You can continue now and grant access later from Tavikly Settings."
                textFormat: Text.PlainText
                font: SystemTextStyle.caption
                color: TToken.textTertiary
                wrapMode: Text.WordWrap
            }
        }
    }
}
