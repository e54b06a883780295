// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A busy indicator drawn on the templates: three quarters of a ring, turning while running.
T.BusyIndicator {
    id: root

    property color color: TToken.textSecondary

    implicitWidth: 20
    implicitHeight: 20
    padding: 0

    // The ring is made when it first turns: the shapes module it draws with loads with it, not
    // with every page that holds a spinner it may never show.
    contentItem: Loader {
        objectName: "busyRing"
        active: root.running
        source: "TBusyRing.qml"
        onLoaded: item.color = Qt.binding(() => root.color)
    }
}
