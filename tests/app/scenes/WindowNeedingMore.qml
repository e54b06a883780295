// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A scene window that loads but needs a property the scene does not give.
Window {
    required property QtObject environment
    required property QtObject openWindow
}
