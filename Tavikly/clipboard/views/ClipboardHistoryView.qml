// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The clipboard page: the searchable history beside the selected entry's detail, the monitoring
// toggle and "Clear History" in the page's bar, the storage error above the content, and an
// empty state while nothing was copied. Behaviour lives in ClipboardHistoryPageModel.
Item {
    id: root

    property ClipboardViewServices services
    // The window's navigation title while the page is shown.
    readonly property string title: "Clipboard"
    readonly property ClipboardHistoryPageModel model: pageModel

    implicitWidth: 770
    HueEnvironment.hue: THue.teal

    ClipboardHistoryPageModel {
        id: pageModel
        services: root.services
    }

    TaviklyPageBackground {
    }

    Rectangle {
        id: bar
        objectName: "clipboardBar"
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
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            // The state is said by the pill; the button says what a press does.
            TStatusPill {
                objectName: "clipboardMonitoringState"
                anchors.verticalCenter: parent.verticalCenter
                title: pageModel.isMonitoring ? "Monitoring" : "Paused"
                tone: pageModel.isMonitoring ? "positive" : "caution"
            }
            ClipboardActionButton {
                objectName: "clipboardMonitoringToggle"
                text: pageModel.isMonitoring ? "Pause" : "Resume"
                systemImage: pageModel.isMonitoring ? "pause.fill" : "play.fill"
                Accessible.description: monitoringHelp.text

                TToolTip {
                    id: monitoringHelp
                    objectName: "clipboardMonitoringHelp"
                    visible: parent.hovered
                    delay: 600
                    text: pageModel.isMonitoring ? "Pause clipboard monitoring" : "Resume clipboard monitoring"
                }
                onClicked: pageModel.toggleMonitoring()
            }
            ClipboardActionButton {
                objectName: "clipboardClearHistory"
                text: "Clear History"
                systemImage: "trash"
                enabled: pageModel.canClearHistory
                onClicked: pageModel.confirmReset = true
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TToken.border
        }
    }

    // The storage error, right under the bar.
    Rectangle {
        id: errorStrip
        objectName: "clipboardStorageError"
        anchors.top: bar.bottom
        width: parent.width
        height: visible ? errorRow.implicitHeight + 24 : 0
        visible: pageModel.storageError !== ""
        color: Qt.rgba(TToken.critical.r, TToken.critical.g, TToken.critical.b, 0.14)

        Row {
            id: errorRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6
            SymbolImage {
                systemImage: "exclamationmark.triangle.fill"
                size: 14
                color: TToken.critical
            }
            TText {
                objectName: "clipboardStorageErrorText"
                // An error strip is announced as an alert, as a banner is.
                Accessible.role: Accessible.AlertMessage
                width: parent.width - 20
                text: pageModel.storageError
                textFormat: Text.PlainText
                font: TFont.body
                color: TToken.critical
                wrapMode: Text.WordWrap
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.topMargin: bar.height + errorStrip.height

        TEmptyState {
            objectName: "clipboardEmpty"
            anchors.fill: parent
            visible: !pageModel.hasContent && pageModel.lockedRecordCount === 0
            systemImage: "clipboard"
            title: "Nothing copied yet"
            message: "Encrypted locally with a device-only keyring key."
            hue: THue.teal
        }

        // Records are stored but their key waits in a locked keyring: they come back once it
        // opens, so nothing here offers to clear them.
        TEmptyState {
            objectName: "clipboardLocked"
            anchors.fill: parent
            visible: !pageModel.hasContent && pageModel.lockedRecordCount > 0
            systemImage: "lock.shield"
            title: "Keyring Locked"
            message: pageModel.lockedText
            hue: THue.teal

            TButton {
                objectName: "clipboardTryAgain"
                buttonStyle: "primary"
                text: "Try Again"
                Accessible.name: text
                onClicked: pageModel.tryAgain()
            }
        }

        T.SplitView {
            objectName: "clipboardSplit"
            anchors.fill: parent
            visible: pageModel.hasContent
            orientation: Qt.Horizontal

            handle: Rectangle {
                implicitWidth: 1
                color: TToken.border
            }

            Item {
                id: listColumn
                T.SplitView.minimumWidth: 320
                T.SplitView.preferredWidth: 390
                T.SplitView.maximumWidth: 470

                // Search box.
                Rectangle {
                    id: searchBox
                    x: 16
                    y: 12
                    width: parent.width - 32
                    height: 38
                    radius: 8
                    color: TToken.surface
                    border.width: 1
                    border.color: TToken.border

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 10
                        SymbolImage {
                            systemImage: "magnifyingglass"
                            size: 15
                            color: TToken.textSecondary
                        }
                        T.TextField {
                            id: searchField
                            objectName: "clipboardSearch"
                            Layout.fillWidth: true
                            placeholderText: "Search clipboard"
                            placeholderTextColor: TToken.textTertiary
                            text: pageModel.query
                            onTextEdited: pageModel.query = text
                            font: TFont.body
                            color: TToken.textPrimary
                            selectionColor: HueEnvironment.hue.fill
                            selectedTextColor: HueEnvironment.hue.onFill
                            background: null
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 6
                            bottomPadding: 6
                            implicitWidth: Math.max(120, contentWidth + leftPadding + rightPadding)
                            implicitHeight: contentHeight + topPadding + bottomPadding
                            verticalAlignment: TextInput.AlignVCenter
                            Accessible.name: "Search clipboard"

                            // The templates draw no placeholder: shown while the field is empty.
                            Text {
                                x: searchField.leftPadding
                                y: searchField.topPadding
                                width: searchField.width - searchField.leftPadding - searchField.rightPadding
                                height: searchField.height - searchField.topPadding - searchField.bottomPadding
                                visible: !searchField.length && !searchField.preeditText
                                text: searchField.placeholderText
                                textFormat: Text.PlainText
                                font: searchField.font
                                color: searchField.placeholderTextColor
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                        TButton {
                            objectName: "clipboardClearSearch"
                            visible: pageModel.query !== ""
                            buttonStyle: "plain"
                            padding: 0
                            text: "Clear search"
                            contentItem: SymbolImage {
                                systemImage: "xmark.circle.fill"
                                size: 15
                                color: TToken.textSecondary
                            }
                            onClicked: pageModel.query = ""
                        }
                    }
                }

                // Count row.
                RowLayout {
                    id: countRow
                    x: 16
                    width: parent.width - 32
                    anchors.top: searchBox.bottom
                    anchors.topMargin: 8
                    TText {
                        objectName: "clipboardCount"
                        text: pageModel.countText
                        textFormat: Text.PlainText
                        font: TFont.caption
                        color: TToken.textSecondary
                    }
                    Item { Layout.fillWidth: true }
                    TText {
                        text: "Newest first"
                        textFormat: Text.PlainText
                        font: TFont.caption
                        color: TToken.textSecondary
                    }
                }

                ListView {
                    id: list
                    objectName: "clipboardList"
                    anchors.top: countRow.bottom
                    anchors.topMargin: 8
                    anchors.bottom: parent.bottom
                    x: 10
                    width: parent.width - 20
                    visible: pageModel.filteredCount > 0
                    clip: true
                    spacing: 8
                    bottomMargin: 12
                    boundsBehavior: Flickable.StopAtBounds
                    model: pageModel.items
                    highlightFollowsCurrentItem: false
                    Accessible.role: Accessible.List
                    Accessible.name: "Clipboard history"
                    T.ScrollBar.vertical: TScrollBar { policy: T.ScrollBar.AlwaysOn }

                    delegate: Item {
                        id: row

                        required property int index
                        required property var model
                        readonly property string itemId: model.id
                        readonly property bool isPinned: model.isPinned
                        readonly property bool selected: pageModel.selectedID === itemId
                        readonly property var fields: ({ id: model.id, createdAt: model.createdAt, kind: model.kind,
                                                         preview: model.preview, isPinned: model.isPinned,
                                                         hasImageData: ClipboardKinds.hasBytes(model.imageData) })

                        objectName: "clipboard-row-" + index
                        width: ListView.view.width
                        height: itemRow.implicitHeight
                        Accessible.role: Accessible.ListItem
                        Accessible.name: ClipboardKinds.itemTitle(model.preview, model.kind)
                        Accessible.selectable: true
                        Accessible.selected: selected
                        Accessible.onPressAction: pageModel.selectedID = itemId

                        ClipboardItemRow {
                            id: itemRow
                            anchors.fill: parent
                            item: row.fields
                            isSelected: row.selected
                            compact: false
                        }
                        TapHandler {
                            onTapped: pageModel.selectedID = row.itemId
                            onDoubleTapped: pageModel.activate(row.itemId)
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (eventPoint, button) => contextMenu.popup(eventPoint.position.x, eventPoint.position.y)
                        }
                        TMenu {
                            id: contextMenu
                            objectName: "clipboardRowMenu"
                            TMenuItem {
                                objectName: "clipboardMenuCopy"
                                text: "Copy Again"
                                onTriggered: pageModel.copyItem(row.itemId, false)
                            }
                            TMenuItem {
                                objectName: "clipboardMenuPaste"
                                text: "Paste into Last App"
                                onTriggered: pageModel.copyItem(row.itemId, true)
                            }
                            TMenuItem {
                                objectName: "clipboardMenuShelf"
                                text: "Add to Shelf"
                                visible: pageModel.shelfEnabled
                                height: visible ? implicitHeight : 0
                                onTriggered: pageModel.addToShelf(row.itemId)
                            }
                            TMenuItem {
                                objectName: "clipboardMenuPin"
                                text: row.isPinned ? "Unpin" : "Pin"
                                onTriggered: pageModel.togglePin(row.itemId)
                            }
                            TMenuSeparator {
                            }
                            TMenuItem {
                                id: deleteEntry
                                objectName: "clipboardMenuDelete"
                                text: "Delete"
                                // The destructive entry, in the critical colour.
                                contentItem: Text {
                                    text: deleteEntry.text
                                    font: deleteEntry.font
                                    color: TToken.critical
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                }
                                onTriggered: pageModel.deleteItem(row.itemId)
                            }
                        }
                    }

                    function centreSelection() {
                        if (pageModel.selectedIndex >= 0)
                            positionViewAtIndex(pageModel.selectedIndex, ListView.Center)
                    }
                    Connections {
                        target: pageModel
                        function onSelectedIDChanged() { Qt.callLater(list.centreSelection) }
                    }
                    // The page shows with its selection centred, once the list has its height.
                    property bool shownCentred: false
                    onHeightChanged: {
                        if (!shownCentred && height > 0) {
                            shownCentred = true
                            Qt.callLater(list.centreSelection)
                        }
                    }
                }

                TEmptyState {
                    objectName: "clipboardNoResults"
                    anchors.top: countRow.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    visible: pageModel.filteredCount === 0
                    systemImage: "clipboard"
                    title: "No Results"
                    message: "Try a different search."
                    hue: THue.teal
                }
            }

            Item {
                T.SplitView.minimumWidth: 360
                T.SplitView.fillWidth: true

                // Made only for a selected item, so it never draws an empty one.
                Loader {
                    anchors.fill: parent
                    active: pageModel.hasSelection
                    sourceComponent: ClipboardDetail {
                        objectName: "clipboardDetail"
                        item: pageModel.selectedItem
                        model: pageModel
                    }
                }
                TEmptyState {
                    objectName: "clipboardNoSelection"
                    anchors.fill: parent
                    visible: !pageModel.hasSelection && pageModel.filteredCount > 0
                    systemImage: "cursorarrow.click"
                    title: "Select an item"
                    message: "Copy, paste, pin, or add it to the shelf."
                    hue: THue.teal
                }
            }
        }
    }

    T.Dialog {
        id: confirmation
        objectName: "clipboardClearConfirmation"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 420
        leftPadding: 20
        rightPadding: 20
        topPadding: 12
        modal: true
        visible: pageModel.confirmReset
        title: "Clear all clipboard history?"
        closePolicy: T.Popup.CloseOnEscape
        implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding, implicitHeaderWidth, implicitFooterWidth)
        implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding
                                 + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                                 + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
        // The page behind is dimmed while the question is open.
        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.4)
        }
        onClosed: pageModel.confirmReset = false
        HueEnvironment.hue: root.HueEnvironment.hue

        background: Rectangle {
            radius: 12
            color: TToken.surfaceRaised
            border.width: 1
            border.color: TToken.border
        }
        header: Text {
            topPadding: 20
            leftPadding: 20
            rightPadding: 20
            text: confirmation.title
            textFormat: Text.PlainText
            font: TFont.headline
            color: TToken.textPrimary
        }
        contentItem: Text {
            objectName: "clipboardClearMessage"
            text: "This permanently removes pinned and unpinned encrypted clipboard items from this computer."
            textFormat: Text.PlainText
            font: TFont.body
            color: TToken.textSecondary
            wrapMode: Text.WordWrap
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            TButton {
                objectName: "clipboardClearConfirm"
                buttonStyle: "destructive"
                text: "Clear History"
                onClicked: pageModel.clearHistory()
            }
            TButton {
                objectName: "clipboardClearCancel"
                text: "Cancel"
                onClicked: pageModel.confirmReset = false
            }
        }
    }
}
