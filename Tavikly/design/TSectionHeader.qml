// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A section's title with an optional subtitle below it.
Column {
    id: root

    property string title
    // Empty means no subtitle: no second line at all.
    property string subtitle

    spacing: 2
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Text {
        objectName: "sectionTitle"
        text: root.title
        textFormat: Text.PlainText
        font: TFont.headline
        color: TToken.textPrimary
    }
    TText {
        objectName: "sectionSubtitle"
        visible: root.subtitle.length > 0
        text: root.subtitle
        textFormat: Text.PlainText
        font: TFont.caption
        color: TToken.textSecondary
    }
}
