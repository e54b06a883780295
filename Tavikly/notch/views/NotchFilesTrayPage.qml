// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The files tray page: the shelf's files as tiles.
Item {
    property NotchViewServices services
    property NotchViewState viewState
}
