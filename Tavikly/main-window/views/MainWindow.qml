// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

// The main window: "Tavikly", with the command menu "Tavikly" and ContentView as its content.
// The scene shows it once its place is decided.
T.ApplicationWindow {
    id: root

    required property QtObject environment
    required property OpenWindowAction openWindow

    objectName: "main"
    title: "Tavikly"
    width: 1100
    height: 720
    visible: false
    color: TToken.surface

    // Closing hides the one main window, which keeps its place for when it opens again.
    onClosing: (close) => {
        close.accepted = false
        root.visible = false
    }

    // The window actions most often wanted, without key equivalents of their own.
    menuBar: TMenuBar {
        objectName: "mainMenuBar"

        // What the desktop's own application menu would hold: without a tray (GNOME has none
        // by default) this is the one place to open settings or quit.
        TMenu {
            objectName: "applicationMenu"
            title: "File"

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
        }

        TMenu {
            objectName: "commandMenu"
            title: "Tavikly"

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
    }

    ContentView {
        objectName: "contentView"
        anchors.fill: parent
        environment: root.environment
        openWindow: root.openWindow
    }
}
