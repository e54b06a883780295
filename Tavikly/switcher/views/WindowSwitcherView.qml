// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Switcher

// The switcher panel's content: a dimmed backdrop (only when the window covers the visible
// frame, which needs a compositor), the card panel with its header, the error line and the grid
// of window cards. Everything shown comes from the controller; every click ends in one of its
// calls. Keys never reach the view: the panel's window turns them into the controller's actions.
// Titles and application names are other programs' text: plain text only.
Item {
    id: root
    objectName: "cmd-tab-cycle-view"
    Accessible.name: "cmd-tab-cycle-view"

    required property var controller
    property bool showsBackdrop: false

    readonly property var items: controller.filteredItems
    readonly property var layout: controller.gridLayout
    readonly property int count: items.count
    // The card panel's height: the layout's, grown to hold every visible row as the cards are
    // drawn (their title row and insets come on top of the layout's figure). Without a
    // compositor the panel's window takes this height.
    readonly property real panelHeight: Math.max(layout.panelSize.height,
        20 + header.implicitHeight + 12 + (errorLine.visible ? errorLine.implicitHeight + 12 : 0) + grid.rowsHeight + 20)

    focus: true

    Component.onCompleted: selectFirstWithoutSelection()
    onVisibleChanged: if (visible) selectFirstWithoutSelection()

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // Whether a change moves smoothly: not while the panel is closed or drawing its first frame,
    // so a session's selection is shown in place at once, never eased in from the last one's.
    property bool animates: true
    readonly property bool eases: TMotion.enabled && animates

    // Where the pointer rested when the panel appeared (global); the panel tells at each
    // appearance. Until then every hover counts as a move.
    property point pointerAtAppearance
    property bool pointerHasMoved: true

    function noteAppearance(pointer) {
        pointerAtAppearance = pointer
        pointerHasMoved = false
    }

    // A panel appearing under a resting pointer reports that pointer as entering a card; only a
    // pointer that has moved since then picks a card, so the chord's own choice stands.
    function hoverAt(globalPoint, itemID, entered) {
        if (!pointerHasMoved) {
            if (Math.abs(globalPoint.x - pointerAtAppearance.x) < 1 && Math.abs(globalPoint.y - pointerAtAppearance.y) < 1)
                return
            pointerHasMoved = true
        } else if (!entered) {
            return
        }
        controller.selectedID = itemID
    }

    function selectFirstWithoutSelection() {
        if (!controller.selectedID && items.count > 0)
            controller.selectedID = items.itemIDAt(0)
    }

    Rectangle {
        objectName: "switcher-backdrop"
        anchors.fill: parent
        visible: root.showsBackdrop
        // Dimming black, as drawn over other windows.
        color: Qt.rgba(0, 0, 0, 0.18)
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.dismiss()
        }
    }

    Item {
        id: panel
        objectName: "switcher-panel"
        width: root.layout.panelSize.width
        height: Math.min(root.panelHeight, root.height)
        anchors.centerIn: parent

        TShadow {
            anchors.fill: parent
            visible: root.showsBackdrop
            cornerRadius: 20
            blurRadius: 28
            offsetY: 12
            strength: 0.28
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: TToken.surface
            border.color: TToken.border
            border.width: 1
        }
        // Clicks on the panel's own chrome go nowhere (not to the backdrop).
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12

            RowLayout {
                id: header
                objectName: "switcher-header"
                Layout.fillWidth: true
                spacing: 9
                SymbolImage {
                    systemImage: "rectangle.stack.fill"
                    size: 15
                    color: TColor.violetText
                }
                TText {
                    text: "Alt-Tab"
                    textFormat: Text.PlainText
                    font: Qt.font({ family: SystemTextStyle.family, pixelSize: 13, weight: Font.DemiBold })
                    color: TToken.textPrimary
                }
                TText {
                    objectName: "switcher-count"
                    text: root.count + " window" + (root.count === 1 ? "" : "s")
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: TToken.textSecondary
                }
                Item { Layout.fillWidth: true }
                TText {
                    text: "Release Alt to focus"
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: TToken.textSecondary
                }
            }

            RowLayout {
                id: errorLine
                objectName: "switcher-error"
                Layout.fillWidth: true
                visible: !!root.controller.errorMessage
                spacing: 6
                SymbolImage {
                    systemImage: "exclamationmark.triangle.fill"
                    size: 12
                    color: TColor.caution
                }
                TText {
                    objectName: "switcher-error-text"
                    // An error strip is announced as an alert, as a banner is.
                    Accessible.role: Accessible.AlertMessage
                    Layout.fillWidth: true
                    text: root.controller.errorMessage
                    textFormat: Text.PlainText
                    font: SystemTextStyle.caption
                    color: TColor.caution
                    wrapMode: Text.WordWrap
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    objectName: "switcher-empty"
                    anchors.centerIn: parent
                    visible: root.count === 0
                    spacing: 8
                    SymbolImage {
                        Layout.alignment: Qt.AlignHCenter
                        systemImage: "rectangle.stack"
                        size: 34
                        color: TToken.textSecondary
                    }
                    TText {
                        Layout.alignment: Qt.AlignHCenter
                        text: "No Windows"
                        textFormat: Text.PlainText
                        font: SystemTextStyle.title3
                        color: TToken.textPrimary
                    }
                }

                GridView {
                    id: grid
                    objectName: "switcher-grid"
                    visible: root.count > 0
                    readonly property real spacing: 14
                    readonly property real cardWidth: root.layout.cardSize.width
                    readonly property real cardHeight: root.layout.cardSize.height
                    // Cards are 16 wider than their column and centred on it, and the selected one
                    // grows by 1.5 %: the first one's overhang is the left margin, the last one's
                    // sits in the trailing spacing.
                    width: root.layout.columns * cellWidth + leftMargin + 1
                    height: parent.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    clip: true
                    leftMargin: 11
                    rightMargin: 0
                    topMargin: 3
                    bottomMargin: 3
                    cellWidth: cardWidth + spacing
                    // Insets, the gap under the preview and the two-line title row (28).
                    readonly property real cardChromeHeight: 8 + 8 + 28 + 8
                    cellHeight: cardHeight + cardChromeHeight + spacing
                    // The visible rows as the grid counts them (each cell with its trailing
                    // spacing); the margins hold the selected card's growth.
                    readonly property real rowsHeight: root.layout.visibleRows * cellHeight + topMargin + bottomMargin
                    model: root.items
                    boundsBehavior: Flickable.StopAtBounds
                    // A new selection is centred in the visible rows (within the content's bounds),
                    // eased over 0.13 s, at once under reduced motion; the first one is not animated.
                    readonly property string selectedID: root.controller.selectedID
                    onSelectedIDChanged: centreSelection(root.eases)
                    Component.onCompleted: centreSelection(false)
                    // The panel grows to its rows after the first selection was placed: placed
                    // again, rows that now fit are no longer left scrolled above the view.
                    onHeightChanged: centreSelection(false)
                    function centreSelection(animated) {
                        const index = selectedID ? root.items.indexOf(selectedID) : -1
                        if (index < 0 || !visible)
                            return
                        const from = contentY
                        positionViewAtIndex(index, GridView.Center)
                        const to = contentY
                        scrollAnimation.stop()
                        if (animated && from !== to) {
                            contentY = from
                            scrollAnimation.to = to
                            scrollAnimation.start()
                        }
                    }
                    NumberAnimation {
                        id: scrollAnimation
                        target: grid
                        property: "contentY"
                        duration: 130
                        easing.type: Easing.OutQuad
                    }
                    keyNavigationEnabled: false
                    // A capped panel (or the error line) can leave less room than the rows need.
                    interactive: contentHeight > height
                    T.ScrollBar.vertical: TScrollBar {
                        objectName: "switcher-scrollbar"
                        policy: root.layout.requiresScrolling ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                    }

                    delegate: Item {
                        id: cell
                        required property int index
                        required property string itemID
                        required property string title
                        required property string applicationName
                        required property bool isMinimized
                        required property bool isHidden
                        required property string thumbnailSource
                        required property string iconSource
                        readonly property bool selected: root.controller.selectedID === itemID

                        width: grid.cellWidth
                        height: grid.cellHeight

                        Item {
                            id: card
                            objectName: "switcher-card-" + cell.index
                            Accessible.role: Accessible.Button
                            Accessible.name: cell.title + ", " + cell.applicationName
                            Accessible.selected: cell.selected
                            // Pressed over accessibility, a card is chosen as a click chooses it.
                            Accessible.onPressAction: {
                                root.controller.selectedID = cell.itemID
                                root.controller.commit()
                            }
                            property alias selected: cell.selected
                            // The padded card is 16 wider than its column and centred on it.
                            width: grid.cardWidth + 16
                            height: grid.cardHeight + grid.cardChromeHeight
                            x: (grid.cardWidth - width) / 2
                            scale: cell.selected ? 1.015 : 1
                            Behavior on scale { enabled: root.eases; NumberAnimation { duration: 130; easing.type: Easing.OutQuad } }

                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: cell.selected ? root.withAlpha(TColor.violetText, 0.2) : root.withAlpha(TToken.textPrimary, 0.045)
                                border.width: cell.selected ? 3 : 0
                                border.color: TColor.violetText
                                Behavior on color { enabled: root.eases; ColorAnimation { duration: 130; easing.type: Easing.OutQuad } }
                            }

                            Column {
                                x: 8
                                y: 8
                                width: grid.cardWidth
                                spacing: 8

                                Rectangle {
                                    id: preview
                                    objectName: "switcher-preview"
                                    width: grid.cardWidth
                                    height: grid.cardHeight
                                    radius: 12
                                    clip: true
                                    // The preview's backing black, as behind a picture.
                                    color: Qt.rgba(0, 0, 0, 0.2)

                                    // What can be drawn: a picture that failed to load counts as none.
                                    readonly property bool showsThumbnail: cell.thumbnailSource !== "" && thumbnail.status !== Image.Error
                                    readonly property bool hasIcon: cell.iconSource !== "" && badgeIcon.status !== Image.Error

                                    Image {
                                        id: thumbnail
                                        objectName: "switcher-thumbnail"
                                        anchors.fill: parent
                                        visible: preview.showsThumbnail
                                        source: cell.thumbnailSource
                                        fillMode: Image.PreserveAspectFit
                                        asynchronous: true
                                        cache: false
                                    }
                                    Image {
                                        objectName: "switcher-large-icon"
                                        anchors.fill: parent
                                        anchors.margins: 34
                                        visible: !preview.showsThumbnail && preview.hasIcon
                                        source: visible ? cell.iconSource : ""
                                        // Decoded at the size drawn, once: each frame then copies it unscaled.
                                        sourceSize: Qt.size(grid.cardWidth - 2 * anchors.margins, grid.cardHeight - 2 * anchors.margins)
                                        fillMode: Image.PreserveAspectFit
                                    }
                                    SymbolImage {
                                        objectName: "switcher-placeholder"
                                        anchors.centerIn: parent
                                        visible: !preview.showsThumbnail && !preview.hasIcon
                                        systemImage: "app.fill"
                                        size: 42
                                        color: TToken.textSecondary
                                    }
                                    Rectangle {
                                        objectName: "switcher-icon-badge"
                                        visible: preview.hasIcon
                                        x: 8
                                        y: parent.height - height - 8
                                        width: 36
                                        height: 36
                                        radius: 8
                                        color: root.withAlpha(TToken.surface, 0.7)
                                        Image {
                                            id: badgeIcon
                                            anchors.centerIn: parent
                                            width: 26
                                            height: 26
                                            source: cell.iconSource
                                            sourceSize: Qt.size(26, 26)
                                            fillMode: Image.PreserveAspectFit
                                        }
                                    }
                                }

                                RowLayout {
                                    width: grid.cardWidth
                                    height: 28
                                    spacing: 7
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            objectName: "switcher-title"
                                            Layout.fillWidth: true
                                            text: cell.title
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font: Qt.font({ family: SystemTextStyle.family, pixelSize: 11, weight: Font.DemiBold })
                                            color: TToken.textPrimary
                                        }
                                        Text {
                                            objectName: "switcher-application"
                                            Layout.fillWidth: true
                                            text: cell.applicationName
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font: SystemTextStyle.caption
                                            color: TToken.textSecondary
                                        }
                                    }
                                    Rectangle {
                                        objectName: "switcher-state-badge"
                                        readonly property string text: cell.isMinimized ? "Minimized" : (cell.isHidden ? "Hidden" : "")
                                        visible: text !== ""
                                        Layout.leftMargin: 4
                                        implicitWidth: badgeText.implicitWidth + 12
                                        implicitHeight: badgeText.implicitHeight + 6
                                        radius: height / 2
                                        color: root.withAlpha(TColor.caution, 0.12)
                                        TText {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: parent.text
                                            textFormat: Text.PlainText
                                            font: Qt.font({ family: SystemTextStyle.family, pixelSize: 9, weight: Font.DemiBold })
                                            color: TColor.caution
                                        }
                                    }
                                }
                            }

                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                onEntered: root.hoverAt(mapToGlobal(mouseX, mouseY), cell.itemID, true)
                                onPositionChanged: (mouse) => root.hoverAt(mapToGlobal(mouse.x, mouse.y), cell.itemID, false)
                                onClicked: {
                                    root.controller.selectedID = cell.itemID
                                    root.controller.commit()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
