// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// How long ago `date` was, in whole minutes, hours or days, or a short date after a week;
// refreshed every minute while it is shown.
TText {
    id: root

    property date date

    text: timeline.text
    textFormat: Text.PlainText

    CoarseRelativeTimeTimeline {
        id: timeline
        date: root.date
        active: root.visible
    }
}
