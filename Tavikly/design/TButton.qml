// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A button in one of the four looks: "primary" (solid accent), "secondary" (raised neutral),
// "plain" (accent text) and "destructive" (red tint). Hover and press lay a tint over it; a
// disabled button shows neither and is drawn at 40 % opacity.
T.AbstractButton {
    id: root

    property string buttonStyle: "secondary"
    property HueColors hue: HueEnvironment.hue

    function withAlpha(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }

    readonly property var look: {
        switch (buttonStyle) {
        case "primary":
            return { background: hue.fill, foreground: hue.onFill, border: null, isCapsule: true,
                     horizontalPadding: 20, verticalPadding: 9, font: TFont.bodyEmphasized,
                     minWidth: 88, overlay: hue.onFill }
        case "plain":
            return { background: null, foreground: hue.text, border: null, isCapsule: false,
                     horizontalPadding: 8, verticalPadding: 4, font: TFont.caption,
                     minWidth: 0, overlay: TToken.textPrimary }
        case "destructive":
            return { background: withAlpha(TToken.critical, 0.14), foreground: TToken.critical, border: null,
                     isCapsule: true, horizontalPadding: 16, verticalPadding: 7, font: TFont.caption,
                     minWidth: 0, overlay: TToken.critical }
        default:
            return { background: TToken.surfaceRaised, foreground: TToken.textPrimary, border: TToken.border,
                     isCapsule: true, horizontalPadding: 16, verticalPadding: 7, font: TFont.caption,
                     minWidth: 0, overlay: TToken.textPrimary }
        }
    }
    // Pressed wins over hovered; a disabled button never shows either.
    readonly property real overlayOpacity: !enabled ? 0 : (down ? 0.16 : (hovered ? 0.08 : 0))
    readonly property real cornerRadius: look.isCapsule ? height / 2 : 8

    hoverEnabled: true
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    font: look.font
    // The minimum width applies to the padded label.
    implicitWidth: Math.max(look.minWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1.0 : 0.4
    Accessible.name: text
    // A screen reader or a switch device presses it as a click does.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.look.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    // The fill carries the border; the hover and press tint lies over both.
    background: Rectangle {
        objectName: "buttonFill"
        implicitWidth: root.look.minWidth
        radius: root.cornerRadius
        color: root.look.background !== null ? root.look.background : "transparent"
        border.width: root.look.border !== null ? 1 : 0
        border.color: root.look.border !== null ? root.look.border : "transparent"

        Rectangle {
            objectName: "buttonOverlay"
            anchors.fill: parent
            radius: root.cornerRadius
            color: root.look.overlay
            opacity: root.overlayOpacity

            Behavior on opacity {
                enabled: TMotion.enabled
                TMotionAnimation { motion: "quick" }
            }
        }
    }
}
