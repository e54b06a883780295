// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window's menus, in the order of its menu bar's titles, which the bar gives them.
// Made the first time one opens, so that the window's start loads no controls for them.
QtObject {
    id: root

    required property QtObject environment

    readonly property list<QtObject> menus: [
        // What the desktop's own application menu would hold: without a tray (GNOME has none
        // by default) this is the one place to open settings or quit.
        TMenu {
            objectName: "applicationMenu"

            TMenuItem {
                objectName: "application-settings"
                text: "Settings\u2026"
                onTriggered: root.environment.openSettings()
            }
            TMenuItem {
                objectName: "application-quit"
                text: "Quit Tavikly"
                onTriggered: Qt.quit()
            }
        },
        // The window actions most often wanted, without key equivalents of their own.
        TMenu {
            objectName: "commandMenu"

            TMenuItem {
                objectName: "command-leftHalf"
                text: WindowActionInfo.title("leftHalf")
                onTriggered: root.environment.performWindowActionNamed("leftHalf")
            }
            TMenuItem {
                objectName: "command-maximize"
                text: WindowActionInfo.title("maximize")
                onTriggered: root.environment.performWindowActionNamed("maximize")
            }
            TMenuItem {
                objectName: "command-rightHalf"
                text: WindowActionInfo.title("rightHalf")
                onTriggered: root.environment.performWindowActionNamed("rightHalf")
            }
            TMenuItem {
                objectName: "command-center"
                text: WindowActionInfo.title("center")
                onTriggered: root.environment.performWindowActionNamed("center")
            }
        }
    ]
}
