// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The calendar page: the next events, or why there are none.
Item {
    property NotchViewServices services
    property NotchViewState viewState
}
