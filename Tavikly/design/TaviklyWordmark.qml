// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The product name as the wordmark: "Tavik" and "ly" in their gradients, at "hero" (with a
// glow) or "title" size. Screen readers hear it once, as "Tavikly".
Item {
    id: root

    // "hero" or "title"
    property string size: "hero"

    implicitWidth: painter.textWidth
    implicitHeight: painter.textHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: "Tavikly"

    TaviklyWordmarkPainter {
        id: painter
        objectName: "wordmarkPainter"
        // Larger than the text on every side, so the glow is never cut off.
        x: -glowMargin
        y: -glowMargin
        width: textWidth + 2 * glowMargin
        height: textHeight + 2 * glowMargin
        size: root.size
        dark: Appearance.dark
    }
}
