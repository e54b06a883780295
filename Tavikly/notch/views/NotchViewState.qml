// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// What the open notch's pages keep while it is open and nothing stores: the files picked in the
// tray page and whether the calendar page has refreshed since it opened.
QtObject {
    //! Identifiers (UUID text) of the shelf items picked in the tray page.
    property var selectedShelfItems: []
}
