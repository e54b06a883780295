// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A scene file that loads but makes an item rather than a window.
Item {
    required property QtObject environment
}
