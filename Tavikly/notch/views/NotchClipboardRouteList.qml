// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The clipboard page's list of every item.
Item {
    property NotchViewServices services
    property NotchViewState viewState
}
