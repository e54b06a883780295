// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The workspaces page: the saved workspaces beside the editor of the selected one, "New" in the
// page's bar while there are any, and an empty state when there are none. The new-workspace sheet
// is an in-window dialog.
Item {
    id: root

    property WorkspaceViewServices services
    // The window's navigation title while the page is shown.
    readonly property string title: "Workspaces"
    readonly property WorkspacesPageModel model: pageModel

    implicitWidth: 770
    HueEnvironment.hue: THue.magenta

    WorkspacesPageModel {
        id: pageModel
        services: root.services
    }

    TaviklyPageBackground {
    }

    Rectangle {
        id: bar
        objectName: "workspacesBar"
        width: parent.width
        height: 48
        color: TToken.surface

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: SystemTextStyle.headline
            color: TToken.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TButton {
            objectName: "new-workspace"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: !pageModel.isEmpty
            text: "New"
            Accessible.name: "New Workspace"
            onClicked: pageModel.showingNewWorkspace = true
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TToken.border
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.topMargin: bar.height

        TEmptyState {
            objectName: "workspacesEmpty"
            anchors.fill: parent
            visible: pageModel.isEmpty
            systemImage: "square.stack.3d.up"
            title: "No Workspaces"
            message: "Save your current apps and window positions as a reusable workspace."

            TButton {
                objectName: "new-workspace-empty"
                buttonStyle: "primary"
                text: "New"
                Accessible.name: "New Workspace"
                onClicked: pageModel.showingNewWorkspace = true
            }
        }

        SplitView {
            objectName: "workspacesSplit"
            anchors.fill: parent
            visible: !pageModel.isEmpty
            orientation: Qt.Horizontal

            handle: Rectangle {
                implicitWidth: 1
                color: TToken.border
            }

            ListView {
                id: list
                objectName: "workspacesList"
                SplitView.minimumWidth: 270
                SplitView.preferredWidth: 270
                SplitView.maximumWidth: 320
                clip: true
                topMargin: 8
                bottomMargin: 8
                spacing: 2
                boundsBehavior: Flickable.StopAtBounds
                model: pageModel.workspaces
                currentIndex: pageModel.selectedIndex
                highlightFollowsCurrentItem: false
                Accessible.role: Accessible.List
                Accessible.name: "Workspaces"
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string workspaceId
                    required property string name
                    required property string summary
                    readonly property bool selected: ListView.isCurrentItem

                    objectName: "workspace-row-" + index
                    x: 8
                    width: ListView.view.width - 16
                    height: lines.implicitHeight + 16
                    radius: 6
                    color: selected ? HueEnvironment.hue.fill : TToken.surface
                    Accessible.role: Accessible.ListItem
                    Accessible.name: name
                    Accessible.selectable: true
                    Accessible.selected: selected
                    Accessible.onPressAction: pageModel.selectedID = workspaceId

                    Column {
                        id: lines
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 4
                        Text {
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: TFont.bodyEmphasized
                            color: row.selected ? HueEnvironment.hue.onFill : TToken.textPrimary
                        }
                        TText {
                            objectName: "workspaceRowSummary"
                            width: parent.width
                            text: row.summary
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: TFont.footnote
                            color: row.selected ? HueEnvironment.hue.onFill : TToken.textSecondary
                        }
                    }

                    TapHandler { onTapped: pageModel.selectedID = row.workspaceId }
                }
            }

            Item {
                SplitView.minimumWidth: 500
                SplitView.fillWidth: true

                WorkspaceDetailView {
                    id: detail
                    objectName: "workspaceDetail"
                    anchors.fill: parent
                    visible: pageModel.selectedWorkspace !== null
                    services: root.services
                    workspace: pageModel.selectedWorkspace
                    onDidDelete: pageModel.didDelete()
                }
                TEmptyState {
                    objectName: "workspacesNoSelection"
                    anchors.fill: parent
                    visible: pageModel.selectedWorkspace === null
                    systemImage: "square.stack.3d.up"
                    title: "Select a workspace"
                    message: "Choose one from the list to edit its apps and window layout."
                }
            }
        }
    }

    NewWorkspaceSheet {
        model: pageModel
        hue: root.HueEnvironment.hue
    }
}
