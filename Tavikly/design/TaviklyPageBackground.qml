// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The backdrop of a main-window page: the scene of the page's hue (blue when none is set),
// behind the page's content and over its whole area. Place it as the page's first child.
TScene {
    anchors.fill: parent
    z: -1
    hue: HueEnvironment.hue
}
