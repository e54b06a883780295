// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// A drop target card's outline while a drag is headed for it: its rounded shape, filled, in
// dashes 5 on and 4 off. A file of its own so that the card loads the shapes module only with it.
TRoundedShape {
    borderWidth: 1.5
    dashPattern: [5 / 1.5, 4 / 1.5]
}
