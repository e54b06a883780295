// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The desktop's text styles at their usual sizes, in Inter, for views that ask for a text style
// rather than one of the six design fonts. Pixel sizes equal point sizes.
QtObject {
    readonly property string family: "Inter"
    readonly property string monospaceFamily: "DejaVu Sans Mono"

    readonly property font largeTitleBold: Qt.font({ family: family, pixelSize: 26, weight: Font.Bold })
    readonly property font title2: Qt.font({ family: family, pixelSize: 17, weight: Font.Normal })
    readonly property font title3: Qt.font({ family: family, pixelSize: 15, weight: Font.Normal })
    readonly property font headline: Qt.font({ family: family, pixelSize: 13, weight: Font.Bold })
    readonly property font body: Qt.font({ family: family, pixelSize: 13, weight: Font.Normal })
    readonly property font bodySemibold: Qt.font({ family: family, pixelSize: 13, weight: Font.DemiBold })
    readonly property font callout: Qt.font({ family: family, pixelSize: 12, weight: Font.Normal })
    readonly property font subheadline: Qt.font({ family: family, pixelSize: 11, weight: Font.Normal })
    readonly property font subheadlineMedium: Qt.font({ family: family, pixelSize: 11, weight: Font.Medium })
    readonly property font subheadlineSemibold: Qt.font({ family: family, pixelSize: 11, weight: Font.DemiBold })
    readonly property font caption: Qt.font({ family: family, pixelSize: 10, weight: Font.Normal })
    readonly property font captionSemibold: Qt.font({ family: family, pixelSize: 10, weight: Font.DemiBold })
    //! The smallest style, which the desktop draws at the caption's size.
    readonly property font caption2: Qt.font({ family: family, pixelSize: 10, weight: Font.Normal })
    readonly property font caption2Semibold: Qt.font({ family: family, pixelSize: 10, weight: Font.DemiBold })
    //! Digits of one width, so times line up: a face with tabular digits, as Inter's need a feature Qt 6.4 cannot ask for.
    readonly property font captionMonospaced: Qt.font({ family: monospaceFamily, pixelSize: 10, weight: Font.Normal })
}
