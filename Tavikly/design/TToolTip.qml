// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A tool tip: the text on the raised surface with a hairline border, placed above the item it
// belongs to. Made where it is used (not the style's shared one), and shown by its owner through
// visible. The popup (TToolTipPopup) is made the first time the tip shows: most tips are never
// hovered, and a window would otherwise make a popup, its text and its frame for each before its
// first frame. It is made from its file's address, so that loading a tip loads neither that file
// nor the templates it is drawn on. Put the tip inside its owner, never straight into a layout,
// where a shown item would take a cell.
Item {
    id: root

    property string text
    // Milliseconds from showing to the tip appearing; 0 shows it at once.
    property int delay: 0
    // The popup, from the first time the tip shows.
    property QtObject popup: null

    visible: false
    onVisibleChanged: {
        if (visible && !popup) {
            popup = Qt.createComponent(Qt.resolvedUrl("TToolTipPopup.qml"))
                .createObject(root, { parent: root.parent, tip: root })
        }
    }
}
