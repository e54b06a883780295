// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The feature switches: one card per module that requires nothing, with the modules that
// require it inside while it is on. The owner assigns enabledModules (a list of module ids)
// and receives every edit as the whole new set through enabledModulesEdited(); rows show the
// assigned set only. Row identifiers are identifierPrefix, a hyphen and the module id.
ColumnLayout {
    id: root

    property var enabledModules: []
    property string identifierPrefix

    signal enabledModulesEdited(var modules)

    spacing: 18

    ModuleToggleListModel {
        id: listModel
        enabledModules: root.enabledModules
        onEnabledModulesEdited: (modules) => root.enabledModulesEdited(modules)
    }

    Repeater {
        model: listModel.cards

        OnboardingToggleCard {
            id: card
            required property ModuleToggleCard modelData
            readonly property ModuleToggleRow rootRow: modelData.root

            tint: THue.named(rootRow.hue).highlight

            OnboardingToggleRow {
                systemImage: card.rootRow.systemImage
                title: card.rootRow.title
                subtitle: card.rootRow.summary
                tint: card.tint
                iconFont: SystemTextStyle.title2
                titleFont: SystemTextStyle.headline
                subtitleFont: SystemTextStyle.callout
                isOn: card.rootRow.isOn
                accessibilityIdentifier: root.identifierPrefix + "-" + card.rootRow.moduleId
                onToggled: (value) => listModel.setModuleEnabled(card.rootRow.moduleId, value)
            }

            Rectangle {
                objectName: "dependentsDivider"
                visible: card.modelData.showsDependents
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: 1
                color: TToken.border
            }

            Repeater {
                model: card.modelData.showsDependents ? card.modelData.dependents : []

                OnboardingToggleRow {
                    required property ModuleToggleRow modelData

                    Layout.leftMargin: 28
                    systemImage: modelData.systemImage
                    title: modelData.title
                    subtitle: modelData.summary
                    tint: THue.named(modelData.hue).highlight
                    iconFont: SystemTextStyle.body
                    titleFont: SystemTextStyle.subheadlineMedium
                    subtitleFont: SystemTextStyle.caption
                    isOn: modelData.isOn
                    accessibilityIdentifier: root.identifierPrefix + "-" + modelData.moduleId
                    onToggled: (value) => listModel.setModuleEnabled(modelData.moduleId, value)
                }
            }
        }
    }
}
