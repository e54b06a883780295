// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The camera page: the mirrored camera picture.
Item {
    property NotchViewServices services
    property NotchViewState viewState
}
