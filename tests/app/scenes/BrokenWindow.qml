// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A scene window whose file does not load: Window has no property of that name.
Window {
    required property QtObject environment
    noSuchProperty: 1
}
