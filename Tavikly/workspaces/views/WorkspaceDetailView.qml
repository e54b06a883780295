// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The editor of one workspace: its name (Return renames), "Launch" and delete in the header, its
// entries with buttons to add more, and its saved window layout with "Recapture Current Layout".
// The website sheet and the delete confirmation are in-window dialogs. The model holds every
// text and flag; this view only binds.
Item {
    id: root

    property WorkspaceViewServices services
    property QtObject workspace
    readonly property WorkspaceDetailModel model: detailModel

    signal didDelete()

    WorkspaceDetailModel {
        id: detailModel
        services: root.services
        workspace: root.workspace
        onDidDelete: root.didDelete()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            spacing: 10

            WorkspaceTextField {
                objectName: "workspace-name"
                Accessible.name: "workspace-name"
                Layout.fillWidth: true
                plain: true
                placeholderText: "Workspace name"
                font: TFont.headline
                text: detailModel.name
                onTextEdited: detailModel.name = text
                onAccepted: detailModel.rename()
            }
            TButton {
                objectName: "workspace-launch"
                buttonStyle: "primary"
                text: "Launch"
                enabled: !detailModel.isLaunching
                onClicked: detailModel.launch()
            }
            WorkspaceIconButton {
                objectName: "workspace-delete"
                systemImage: "trash"
                help: "Delete"
                destructive: true
                onClicked: detailModel.confirmDelete = true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TToken.border
        }

        ScrollView {
            id: scroll
            objectName: "workspaceDetailScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: sections.implicitHeight + 48
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                id: sections
                x: 24
                y: 24
                width: scroll.availableWidth - 48
                spacing: 16

                TSectionHeader {
                    title: "Items"
                    subtitle: "Applications, websites, and files this workspace opens."
                }
                TPanel {
                    Layout.fillWidth: true
                    implicitHeight: items.implicitHeight + 2 * padding

                    ColumnLayout {
                        id: items
                        width: parent.width
                        spacing: 12

                        TText {
                            objectName: "workspaceNoEntries"
                            visible: detailModel.entries.count === 0
                            text: "Add an application, website, file, or folder."
                            textFormat: Text.PlainText
                            font: TFont.body
                            color: TToken.textSecondary
                        }
                        Repeater {
                            model: detailModel.entries

                            WorkspaceEntryRow {
                                required property string entryId
                                required property int index
                                Layout.fillWidth: true
                                objectName: "workspace-entry-" + index
                                onRemove: detailModel.removeEntry(entryId)
                            }
                        }
                        RowLayout {
                            spacing: 8
                            TButton {
                                objectName: "add-application"
                                text: "Application"
                                onClicked: detailModel.addApplication()
                            }
                            TButton {
                                objectName: "add-website"
                                text: "Website"
                                Accessible.name: "add-website"
                                onClicked: detailModel.showingWebsite = true
                            }
                            TButton {
                                objectName: "add-file-or-folder"
                                text: "File or Folder"
                                onClicked: detailModel.addFileOrFolder()
                            }
                        }
                    }
                }

                TSectionHeader {
                    Layout.topMargin: 4
                    title: "Window layout"
                    subtitle: "Positions are stored relative to each display and clamped to its visible area when restored."
                }
                TPanel {
                    Layout.fillWidth: true
                    implicitHeight: layout.implicitHeight + 2 * padding

                    ColumnLayout {
                        id: layout
                        width: parent.width
                        spacing: 12

                        TText {
                            objectName: "workspacePlacements"
                            text: detailModel.placementsText
                            textFormat: Text.PlainText
                            font: TFont.body
                            color: TToken.textPrimary
                        }
                        TButton {
                            objectName: "recapture-layout"
                            text: "Recapture Current Layout"
                            onClicked: detailModel.recaptureLayout()
                        }
                    }
                }
            }
        }
    }

    WorkspaceWebsiteSheet {
        model: detailModel
        hue: root.HueEnvironment.hue
    }
    WorkspaceDeleteConfirmation {
        model: detailModel
        hue: root.HueEnvironment.hue
    }
}
