// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The first-run setup: four pages without a tab strip (welcome, features, permissions, ready),
// each in its own scroll view, then a divider and the footer. Its OnboardingModel is made with
// the view, so every showing of setup starts afresh. "Start Using Tavikly" answers Return only
// on the last page.
Item {
    id: root

    required property QtObject environment
    readonly property OnboardingModel model: onboarding

    objectName: "onboarding"

    OnboardingModel {
        id: onboarding
        environment: root.environment
    }

    TaviklyPageBackground {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            objectName: "onboardingPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: onboarding.page

            OnboardingPageScroll {
                OnboardingWelcomePage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(0, (parent.height - height) / 2)
                    width: Math.min(parent.width, implicitWidth)
                    height: implicitHeight
                }
            }
            OnboardingPageScroll {
                OnboardingFeaturesPage {
                    model: onboarding
                    x: 0
                    width: Math.min(parent.width, implicitWidth)
                    height: implicitHeight
                }
            }
            OnboardingPageScroll {
                OnboardingPermissionsPage {
                    model: onboarding
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(0, (parent.height - height) / 2)
                    width: Math.min(parent.width, implicitWidth)
                    height: implicitHeight
                }
            }
            OnboardingPageScroll {
                OnboardingReadyPage {
                    model: onboarding
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(0, (parent.height - height) / 2)
                    width: Math.min(parent.width, implicitWidth)
                    height: implicitHeight
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TToken.border
        }

        RowLayout {
            objectName: "onboardingFooter"
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 0

            TButton {
                visible: onboarding.page >= 1
                text: "Back"
                onClicked: onboarding.goBack()
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "stepLabel"
                text: onboarding.stepLabel
                textFormat: Text.PlainText
                font: SystemTextStyle.caption
                color: TToken.textTertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "continueHint"
                visible: text.length > 0
                text: onboarding.continueHint
                textFormat: Text.PlainText
                font: SystemTextStyle.caption
                color: TToken.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TButton {
                visible: onboarding.page < onboarding.finalPage
                buttonStyle: "primary"
                text: "Continue"
                enabled: onboarding.canContinue
                onClicked: onboarding.goForward()
            }
            TButton {
                visible: onboarding.page === onboarding.finalPage
                buttonStyle: "primary"
                text: "Start Using " + "Tavikly"
                onClicked: onboarding.finishOnboarding()
            }
        }
    }

    // The default action: Return presses "Start Using Tavikly" on the last page only.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: onboarding.page === onboarding.finalPage
        onActivated: onboarding.finishOnboarding()
    }
}
