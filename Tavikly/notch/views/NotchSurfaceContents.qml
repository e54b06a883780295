// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Notch

// The notch's three contents for the surface: the open view and the two slots beside the
// resting notch. The surface makes each from its component, in this object's context, so each
// reads the services handed in here.
QtObject {
    id: root

    required property NotchViewServices services

    readonly property Component expanded: Component {
        TavikNotchView { services: root.services }
    }
    readonly property Component compactLeading: Component {
        NotchCompactSlot { services: root.services; side: "leading" }
    }
    readonly property Component compactTrailing: Component {
        NotchCompactSlot { services: root.services; side: "trailing" }
    }
}
