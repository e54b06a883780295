// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// The hairline between groups of a TMenu's entries.
T.MenuSeparator {
    implicitWidth: 180
    implicitHeight: 9
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8

    contentItem: Rectangle {
        implicitHeight: 1
        color: TToken.border
    }
}
