// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// The title bar of a module's menu-bar panel: a back button and the title. Of the menu's
// actions it uses only back(). The panel adds its own margins and content.
RowLayout {
    id: root

    property string title
    // The menu's navigation callbacks; anything with a back() function.
    property var actions: null

    spacing: 4

    MenuBarNavButton {
        id: back
        objectName: "panelBackButton"
        Layout.minimumWidth: 36
        systemImage: "chevron.left"
        help: "Back"
        onClicked: if (root.actions) root.actions.back()
    }
    TText {
        objectName: "panelTitle"
        // Its own width while it fits; only the title gives way when space runs out.
        Layout.preferredWidth: Math.min(implicitWidth, Math.max(0, root.width - back.width - 2 * root.spacing))
        Layout.minimumWidth: 0
        text: root.title
        textFormat: Text.PlainText
        font: SystemTextStyle.headline
        color: TToken.textPrimary
        elide: Text.ElideRight
    }
    Item {
        objectName: "panelSpacer"
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Layout.minimumWidth: 0
    }
}
