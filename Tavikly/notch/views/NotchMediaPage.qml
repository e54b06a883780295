// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The media page: what plays now, with its controls.
Item {
    property NotchViewServices services
    property NotchViewState viewState
}
