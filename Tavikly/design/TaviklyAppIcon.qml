// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The running application's icon in a square of the given size, hidden from screen readers.
ApplicationIconImage {
    property real size: 64

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true
}
