// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A hot key's chord, changed in place: its text ("None" when it has none), the recorder, and
// why a chord was refused, said as an alert. A chord in conflict is drawn in the critical
// colour. The change goes to the hot keys at once; a refused chord leaves the old one showing.
ColumnLayout {
    id: root

    // The hot key's identifier, or a companion's ("switcher.reverse").
    property string identifier
    // What the chord does, for assistive technologies.
    property string label
    // The chord's text beside the recorder; off where the view shows the chord already.
    property bool showsText: true
    property alias missingText: choice.missingText
    readonly property ShortcutChoice choice: choice
    readonly property ShortcutRecorder recorder: recorder

    spacing: 4

    ShortcutChoice {
        id: choice
        identifier: root.identifier
        onChordChanged: recorder.showChord(choice.chord)
    }

    RowLayout {
        spacing: 8

        Text {
            objectName: "shortcutFieldText"
            visible: root.showsText
            text: choice.text
            textFormat: Text.PlainText
            font: SystemTextStyle.captionMonospaced
            color: choice.isConflicted ? TToken.critical : TColor.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: root.label.length > 0 ? root.label + ": " + text : text
            Accessible.description: choice.isConflicted ? "Shortcut conflicts with another app" : ""
        }
        ShortcutRecorder {
            id: recorder
            accessibleName: root.label
            onChange: chord => choice.change(chord)
            Component.onCompleted: showChord(choice.chord)
        }
    }

    Text {
        objectName: "shortcutFieldReason"
        Layout.fillWidth: true
        visible: choice.reason.length > 0
        text: choice.reason
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: SystemTextStyle.caption
        color: TToken.critical
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
