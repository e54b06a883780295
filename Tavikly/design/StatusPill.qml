// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The application's status pill: the design-system pill, unchanged.
TStatusPill {
}
