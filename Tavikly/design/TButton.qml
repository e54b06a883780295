// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A button in one of the four looks: "primary" (solid accent), "secondary" (raised neutral),
// "plain" (accent text) and "destructive" (red tint). Hover and press lay a tint over it; a
// disabled button shows neither and is drawn at 40 % opacity.
//
// Drawn on plain items: importing the controls' templates for it would cost every start that
// shows a button. It behaves as the templates' button did: a left press inside holds it down
// while the pointer stays inside, a release inside clicks it, and a view around it can take a
// drag from it; a click or Tab gives it the focus, and Space then presses and clicks it. A
// checkable button flips before its click.
Item {
    id: root

    property string text
    property font font: look.font
    property string buttonStyle: "secondary"
    property HueColors hue: HueEnvironment.hue
    property bool checkable: false
    property bool checked: false
    // As on a control: Tab reaches the button with Qt.TabFocus, a click gives it the focus
    // with Qt.ClickFocus.
    property int focusPolicy: Qt.StrongFocus

    // As on a control, a side padding set here or by a caller wins over padding: TButton sets
    // all four, so padding alone changes nothing.
    property real padding: 0
    property real leftPadding: look.horizontalPadding
    property real rightPadding: look.horizontalPadding
    property real topPadding: look.verticalPadding
    property real bottomPadding: look.verticalPadding

    // The label and the fill, which a caller may replace as on a control. The button takes
    // them in as it completes (takeIn), the fill under everything.
    property Item contentItem: Text {
        id: label
        // A label a caller replaced lays nothing out.
        text: root.contentItem === label ? root.text : ""
        font: root.font
        color: root.look.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }
    // The fill carries the border; the hover and press tint lies over both.
    property Item background: Rectangle {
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

    readonly property real implicitContentWidth: contentItem ? contentItem.implicitWidth : 0
    readonly property real implicitContentHeight: contentItem ? contentItem.implicitHeight : 0

    readonly property bool hovered: enabled && pointer.containsMouse
    readonly property bool pressed: pointer.containsPress || spaceDown
    readonly property alias down: root.pressed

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

    // Space went down while the button had the focus and has not come up yet.
    property bool spaceDown: false
    // The label and the fill the button has taken in; null until it completes.
    property Item placedContent: null
    property Item placedBackground: null

    signal clicked()
    // A click flipped a checkable button.
    signal toggled()

    function withAlpha(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }

    // A press and a release inside, as the templates' button's click() is.
    function click(): void {
        if (!enabled)
            return
        takeClickFocus()
        finishPress()
    }

    // A checkable button flips first, then the button clicks. Written here, checked loses a
    // binding it had, where the templates' button kept it: a caller that binds checked sets the
    // binding again on the click, as TSegment does.
    function finishPress(): void {
        if (checkable) {
            checked = !checked
            toggled()
        }
        clicked()
    }

    function takeClickFocus(): void {
        if ((focusPolicy & Qt.ClickFocus) === Qt.ClickFocus)
            forceActiveFocus(Qt.MouseFocusReason)
    }

    // Takes in the label and the fill the button has now, letting go of any it had before, and
    // binds their places: the fill across the whole button, the label inside the paddings.
    function takeIn(): void {
        if (placedBackground && placedBackground !== background)
            placedBackground.parent = null
        if (placedContent && placedContent !== contentItem)
            placedContent.parent = null
        placedBackground = background
        placedContent = contentItem
        if (background) {
            background.parent = root
            if (background.z === 0)
                background.z = -1
            background.x = 0
            background.y = 0
            background.width = Qt.binding(() => root.width)
            background.height = Qt.binding(() => root.height)
        }
        if (contentItem) {
            contentItem.parent = root
            contentItem.x = Qt.binding(() => root.leftPadding)
            contentItem.y = Qt.binding(() => root.topPadding)
            contentItem.width = Qt.binding(() => Math.max(0, root.width - root.leftPadding - root.rightPadding))
            contentItem.height = Qt.binding(() => Math.max(0, root.height - root.topPadding - root.bottomPadding))
        }
    }

    // The minimum width applies to the padded label.
    implicitWidth: Math.max(look.minWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1.0 : 0.4
    activeFocusOnTab: (focusPolicy & Qt.TabFocus) === Qt.TabFocus
    // A checkable button is read as a check box, as the templates' button is: the role reads
    // checked for the state.
    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    // A screen reader or a switch device presses it as a click does, a checkable one flipping too.
    Accessible.onPressAction: if (root.enabled) root.finishPress()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space) {
            root.spaceDown = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space && root.spaceDown) {
            root.spaceDown = false
            root.finishPress()
            event.accepted = true
        }
    }
    onActiveFocusChanged: if (!activeFocus) spaceDown = false

    Component.onCompleted: takeIn()
    onContentItemChanged: if (placedContent || placedBackground) takeIn()
    onBackgroundChanged: if (placedContent || placedBackground) takeIn()

    // Under the label and the caller's items, so that any of them that takes the pointer
    // takes it first. It leaves a drag to a flickable view around the button, as a control did.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        // The arrow, over a text field's I-beam too, as on a control.
        cursorShape: Qt.ArrowCursor
        onPressed: root.takeClickFocus()
        onClicked: root.finishPress()
    }
}
