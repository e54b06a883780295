// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The six text styles, in Inter at pixel sizes equal to the point sizes.
QtObject {
    readonly property string family: "Inter"

    readonly property font title: Qt.font({ family: family, pixelSize: 24, weight: Font.DemiBold })
    readonly property font headline: Qt.font({ family: family, pixelSize: 15, weight: Font.DemiBold })
    readonly property font body: Qt.font({ family: family, pixelSize: 13, weight: Font.Normal })
    readonly property font bodyEmphasized: Qt.font({ family: family, pixelSize: 13, weight: Font.DemiBold })
    readonly property font caption: Qt.font({ family: family, pixelSize: 12, weight: Font.Medium })
    readonly property font footnote: Qt.font({ family: family, pixelSize: 11, weight: Font.Medium })
}
