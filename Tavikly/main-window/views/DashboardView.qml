// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The home page of the main window: the wordmark, one tile per running module, the modules that
// are off with "Turn on", and the privacy card, in one scrolling column at most 1000 wide.
// Everything it shows comes from its DashboardModel, made afresh with the page.
Item {
    id: root

    required property QtObject environment
    // The window's navigation title while the page is shown.
    readonly property string title: "Dashboard"
    readonly property DashboardModel model: dashboard

    Accessible.role: Accessible.Pane
    Accessible.name: "Dashboard"

    DashboardModel {
        id: dashboard
        environment: root.environment
        // The permission states are read while the page is shown, and afresh each time it is.
        active: root.visible
    }

    TaviklyPageBackground {
    }

    // A list, so that the first frame makes only the tiles it shows; the others are made after
    // it, off the way of that frame.
    ListView {
        id: tiles
        objectName: "dashboardList"
        // The column the page's content takes: at most 1000 wide, centred.
        readonly property real columnWidth: Math.min(1000, width - 64)
        readonly property real columnX: Math.max(32, (width - columnWidth) / 2)

        // Sized by bindings rather than anchors, which apply only once it is complete: the list,
        // resized while it makes its footer, would make it twice.
        width: parent.width
        height: parent.height
        clip: true
        model: dashboard
        spacing: 12
        cacheBuffer: 0
        // Nothing here is chosen: without a current item the list makes no highlight, which
        // would otherwise follow the first tile's size at its own pace, a frame at a time.
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds

        header: Item {
            width: tiles.width
            implicitHeight: Math.ceil(32 + readiness.height + (dashboard.nothingRunning ? 0 : 24))

            Column {
                id: readiness
                objectName: "dashboard-readiness"
                x: tiles.columnX
                y: 32
                width: tiles.columnWidth
                spacing: 12
                Accessible.role: Accessible.Grouping
                Accessible.name: objectName
                Accessible.description: dashboard.nothingRunning ? "Tavikly. Nothing is running" : "Tavikly"

                TaviklyWordmark {
                    size: "title"
                    Accessible.ignored: true
                }
                Text {
                    objectName: "dashboardNothingRunning"
                    visible: dashboard.nothingRunning
                    text: "Nothing is running"
                    textFormat: Text.PlainText
                    font: TFont.headline
                    color: TToken.textPrimary
                    Accessible.ignored: true
                }
            }
        }

        // Whole pixels: the list places the rows above the first shown one back from it, so
        // that a page scrolled away and back lands on the pixels it left.
        delegate: DashboardModuleTile {
            x: tiles.columnX
            width: tiles.columnWidth
            height: Math.ceil(implicitHeight)
            onSwitched: (isOn) => dashboard.setEnabled(moduleId, isOn)
            onButtonClicked: {
                if (button === "openPermissions")
                    dashboard.reviewPermissions()
                else
                    dashboard.runPrimaryAction(moduleId)
            }
            onPieceSwitched: (piece, isOn) => dashboard.setEnabled(piece, isOn)
            onSwapped: (piece) => dashboard.swap(piece)
        }

        footer: Item {
            width: tiles.width
            implicitHeight: Math.ceil(content.height + 24 + 32)

            Column {
                id: content
                x: tiles.columnX
                y: 24
                width: tiles.columnWidth
                spacing: 24

                ColumnLayout {
                    objectName: "dashboardAvailable"
                    width: parent.width
                    visible: dashboard.available.length > 0
                    spacing: 12

                    TSectionHeader {
                        title: "Available"
                        subtitle: "Turned off. Switch one on when you need it."
                    }
                    TPanel {
                        raised: false
                        padding: 0
                        radius: 14
                        fillsHeight: false

                        Column {
                            width: parent.width

                            Repeater {
                                model: dashboard.available

                                Item {
                                    id: row
                                    required property availableModule modelData
                                    readonly property HueColors hueColors: THue.named(modelData.hue) ?? THue.graphite

                                    objectName: "dashboard-available-" + modelData.id
                                    width: parent.width
                                    implicitHeight: rowContent.implicitHeight + 24
                                    Accessible.role: Accessible.Grouping
                                    Accessible.name: objectName
                                    Accessible.description: modelData.title

                                    RowLayout {
                                        id: rowContent
                                        x: 16
                                        y: 12
                                        width: parent.width - 32
                                        spacing: 12

                                        TIconChip {
                                            systemImage: row.modelData.systemImage
                                            hue: row.hueColors
                                            size: "small"
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2

                                            TText {
                                                Layout.fillWidth: true
                                                text: row.modelData.title
                                                textFormat: Text.PlainText
                                                font: TFont.bodyEmphasized
                                                color: TToken.textPrimary
                                                elide: Text.ElideRight
                                            }
                                            TText {
                                                Layout.fillWidth: true
                                                text: row.modelData.jobLine
                                                textFormat: Text.PlainText
                                                font: TFont.caption
                                                color: TToken.textSecondary
                                                elide: Text.ElideRight
                                            }
                                        }
                                        Item {
                                            Layout.minimumWidth: 12
                                        }
                                        TButton {
                                            objectName: "dashboardTurnOn"
                                            buttonStyle: "secondary"
                                            text: "Turn on"
                                            onClicked: dashboard.turnOn(row.modelData.id)
                                        }
                                    }

                                    // Inset so that it starts under the text, not under the chip.
                                    Rectangle {
                                        objectName: "dashboardAvailableDivider"
                                        visible: row.modelData.divider
                                        x: 68
                                        width: parent.width - x
                                        y: parent.height - height
                                        height: 1
                                        color: TToken.border
                                    }
                                }
                            }
                        }
                    }
                }

                GridLayout {
                    id: cards
                    objectName: "dashboardCards"
                    readonly property int columnCount: dashboard.cardColumnCount(content.width)
                    readonly property real columnWidth: dashboard.cardColumnWidth(content.width)
                    // The columns take at most their maximum width, and the grid is centred.
                    x: (parent.width - width) / 2
                    width: columnCount * columnWidth + (columnCount - 1) * columnSpacing
                    columns: columnCount
                    columnSpacing: dashboard.cardSpacing
                    rowSpacing: dashboard.cardSpacing

                    TModuleTile {
                        objectName: "dashboardPrivacy"
                        Layout.preferredWidth: cards.columnWidth
                        Layout.maximumWidth: cards.columnWidth
                        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                        title: "Privacy"
                        systemImage: "lock.shield"
                        hue: THue.graphite
                        status: "Local-only"
                        statusTone: "positive"
                        actionTitle: "Review Permissions"
                        onAction: dashboard.reviewPermissions()

                        TText {
                            text: "Local storage · no telemetry"
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }

        TFlickScrollBar {
            objectName: "dashboardScrollBar"
            parent: tiles
            flickable: tiles
            alwaysShown: true
        }
    }
}
