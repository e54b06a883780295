// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The panel of one clipboard entry, named by its key ("item:" and the entry's id): its label
// and symbol, copy, paste into the last application, pin or unpin, delete (back to the list)
// and "Open Clipboard". An entry that is gone shows "This item is no longer available." only.
ColumnLayout {
    id: root

    property ClipboardViewServices services
    property string panelKey
    readonly property ClipboardMenuModel model: menuModel

    signal back()
    signal showPanel(string module, string key)
    signal openSection(string section)

    spacing: 12
    HueEnvironment.hue: THue.teal

    ClipboardMenuModel {
        id: menuModel
        services: root.services
        limit: 0
        itemKey: root.panelKey
    }

    MenuBarPanelChrome {
        Layout.fillWidth: true
        title: "Clipboard Item"
        actions: root
    }

    RowLayout {
        visible: menuModel.itemFound
        Layout.fillWidth: true
        spacing: 6
        SymbolImage {
            Layout.alignment: Qt.AlignTop
            // Any symbol while the entry is missing: the row is hidden then.
            systemImage: menuModel.itemFound ? menuModel.itemSystemImage : "doc.on.clipboard"
            size: SystemTextStyle.callout.pixelSize + 1
            color: HueEnvironment.hue.text
        }
        TText {
            objectName: "clipboardItemLabel"
            Layout.fillWidth: true
            text: menuModel.itemLabel
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: SystemTextStyle.callout
            color: TToken.textPrimary
        }
    }

    ColumnLayout {
        visible: menuModel.itemFound
        Layout.fillWidth: true
        spacing: 6

        MenuBarActionButton {
            objectName: "clipboardItemCopy"
            Layout.fillWidth: true
            title: "Copy"
            systemImage: "doc.on.doc"
            onClicked: menuModel.copyItem(false)
        }
        MenuBarActionButton {
            objectName: "clipboardItemPaste"
            Layout.fillWidth: true
            title: "Paste into last app"
            systemImage: "doc.on.clipboard"
            onClicked: menuModel.copyItem(true)
        }
        MenuBarActionButton {
            objectName: "clipboardItemPin"
            Layout.fillWidth: true
            title: menuModel.itemIsPinned ? "Unpin" : "Pin"
            systemImage: menuModel.itemIsPinned ? "pin.slash" : "pin"
            onClicked: menuModel.togglePinItem()
        }
        MenuBarActionButton {
            objectName: "clipboardItemDelete"
            Layout.fillWidth: true
            title: "Delete"
            systemImage: "trash"
            role: "destructive"
            onClicked: {
                menuModel.deleteItem()
                root.showPanel("clipboardHistory", "list")
            }
        }
    }

    TButton {
        objectName: "clipboardItemOpen"
        visible: menuModel.itemFound
        text: "Open Clipboard"
        onClicked: root.openSection("clipboard")
    }

    TText {
        objectName: "clipboardItemMissing"
        visible: !menuModel.itemFound
        Layout.fillWidth: true
        text: "This item is no longer available."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TColor.textSecondary
    }

    // Keeps the rows at the top when the host makes the panel taller than its content.
    Item { Layout.fillHeight: true }
}
