// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly

// The application's status pill: the design-system pill, unchanged.
TStatusPill {
}
