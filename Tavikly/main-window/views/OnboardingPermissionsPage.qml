// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// Setup's permission page: the translocation warning when it applies, then, at most 600 wide,
// the card saying no permission is needed or the page of the current step.
Item {
    id: root

    required property OnboardingModel model

    implicitWidth: 600
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 20

        TranslocationWarningBanner {
            visible: root.model.isTranslocated
        }

        OnboardingNoPermissionsCard {
            visible: root.model.requiredPermissionSteps.length === 0
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            Layout.alignment: Qt.AlignHCenter
            showsClipboardNote: root.model.showsClipboardNote
        }
        OnboardingPermissionStepPage {
            visible: root.model.currentPermissionStep.length > 0
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            Layout.alignment: Qt.AlignHCenter
            model: root.model
        }
    }
}
