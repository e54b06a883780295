// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A text a screen reader reads as it shows: static text named by what it says. Qt Quick leaves a
// plain Text out of the accessibility tree; hidden or empty, this one stays out too, so nothing is
// read that does not show. Inside a control that carries the text as its name, use a plain Text.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible || text.length === 0
}
