// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A page background: the hue's scene gradient from the top edge to the bottom edge, over
// the whole area it is given.
Rectangle {
    id: root

    property HueColors hue: HueEnvironment.hue

    gradient: Gradient {
        GradientStop { position: 0.0; color: root.hue.sceneTop }
        GradientStop { position: 1.0; color: root.hue.sceneBottom }
    }
}
