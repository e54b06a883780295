// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A window's menu bar: its menus' titles in a row on the window's surface, over a hairline.
// Drawn on plain items, and its menus made from the file at source the first time one opens:
// a window's first frame shows only the titles, and loads no controls for menus it may never
// open. That file's object lists one TMenu per title, in `menus`; the bar gives each its title.
// A title opens its menu when pressed over accessibility too, as a click does, and that press is
// its first (default) action: read as focusable, it would list "SetFocus" first. While a menu is
// open, pointing at another title opens that one instead.
Item {
    id: root

    // The menus' titles, in order.
    property list<string> titles
    // The file whose object holds the menus, and the properties it is made with.
    property url source
    property var sourceProperties: ({})
    // The object made from source, from the first time a menu opens.
    property QtObject menuHolder: null
    // The index of the open menu, or -1.
    readonly property int openIndex: openMenu ? menus().indexOf(openMenu) : -1
    property QtObject openMenu: null
    // Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent, named here without importing the
    // templates: a press on the open menu's own title leaves it to the title, which closes it,
    // rather than closing it for the click to open it again.
    readonly property int closePolicy: 0x10 | 0x02

    // The title at index, as a menu bar's items are read.
    function itemAt(index) {
        return titleRow.itemAt(index)
    }

    function menus() {
        return menuHolder ? Array.from(menuHolder.menus) : []
    }

    function menuAt(index) {
        if (!menuHolder) {
            const component = Qt.createComponent(source)
            if (component.status !== Component.Ready) {
                console.warn("the menus could not be made:", component.errorString())
                return null
            }
            menuHolder = component.createObject(root, sourceProperties)
            const made = menus()
            for (let i = 0; i < made.length && i < titles.length; ++i) {
                made[i].title = titles[i]
                made[i].closePolicy = closePolicy
                made[i].closed.connect(() => {
                    if (root.openMenu === made[i])
                        root.openMenu = null
                })
            }
        }
        return menus()[index] ?? null
    }

    // Opens the menu at index below its title, closing any other; pressed again, it closes.
    function toggle(index) {
        const menu = menuAt(index)
        if (!menu)
            return
        if (openMenu === menu) {
            menu.close()
            return
        }
        if (openMenu)
            openMenu.close()
        const title = itemAt(index)
        menu.parent = title
        menu.x = 0
        menu.y = title.height
        openMenu = menu
        menu.open()
    }

    implicitWidth: titleRow.implicitWidth
    implicitHeight: 30
    Accessible.role: Accessible.MenuBar

    Rectangle {
        anchors.fill: parent
        color: TToken.surface

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TToken.border
        }
    }

    Row {
        x: 4
        height: parent.height

        Repeater {
            id: titleRow

            model: root.titles

            Item {
                id: title

                required property int index
                required property string modelData
                readonly property bool highlighted: root.openIndex === index
                readonly property bool down: pointer.pressed && pointer.containsMouse
                readonly property Item background: fill
                readonly property Item contentItem: label

                implicitWidth: label.implicitWidth + 20
                height: parent.height
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData
                Accessible.focusable: false
                Accessible.onPressAction: root.toggle(index)

                Rectangle {
                    id: fill
                    y: 2
                    width: parent.width
                    height: parent.height - 4
                    radius: 4
                    color: title.highlighted || title.down ? HueEnvironment.hue.fill : "transparent"
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: title.modelData
                    font: TFont.body
                    textFormat: Text.PlainText
                    color: title.highlighted || title.down ? HueEnvironment.hue.onFill : TToken.textPrimary
                    Accessible.ignored: true
                }

                MouseArea {
                    id: pointer
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.toggle(title.index)
                    onContainsMouseChanged: {
                        if (containsMouse && root.openMenu && !title.highlighted)
                            root.toggle(title.index)
                    }
                }
            }
        }
    }
}
