// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import VeskSurface

// The surface's root view, made once per panel and filling it (its coordinates are the panel's,
// where the chrome's frame is reported). It draws the chrome for the state object's state and
// form: the compact sides beside the notch, or the expanded content inset from the curved
// corners with its ambient wash behind it. The arithmetic is VeskChromeMetrics'; this view binds
// it, moves it along the conversion spring, and tells the state object about hovering, the
// chrome's frame and the expanded content's size.
//
// The backdrop (and the feedback light, in the overlay slot) is drawn inside the outline itself,
// materials for the appearance the host binds to dark;
// host content is clipped to the chrome's body and kept off the curved corners by the insets it
// reads from VeskEnvironment.contentInsets. Contents give their size as implicitWidth and
// implicitHeight; the expanded content is given the area's whole width.
Item {
    id: root

    property Vesk vesk: null
    // Whether materials are drawn for the dark appearance; the host binds the resolved appearance.
    property bool dark: false

    // View state: the sides' last widths, the last expanded size handed over, the ambient colour.
    readonly property real compactLeadingWidth: metrics.compactLeadingWidth
    readonly property real compactTrailingWidth: metrics.compactTrailingWidth
    readonly property size trackedExpandedSize: metrics.trackedExpandedSize
    // What the expanded content publishes while it shows; undefined otherwise.
    readonly property var ambientColor: metrics.expanded ? expandedSlot.VeskAmbientColor.combinedColor : undefined

    readonly property QtObject leadingContent: vesk ? vesk.compactLeadingContent : null
    readonly property QtObject trailingContent: vesk ? vesk.compactTrailingContent : null
    readonly property QtObject expandedContent: vesk ? vesk.expandedContent : null

    function idealSize(content) {
        return content ? Qt.size(content.implicitWidth, content.implicitHeight) : Qt.size(0, 0)
    }

    function report() {
        if (root.vesk)
            root.vesk.reportChromeBounds(metrics.chromeFrame)
    }

    function place(content, slot) {
        if (content && content.parent !== slot)
            content.parent = slot
    }

    // Read from the state object itself: the properties above may not have followed it yet.
    function placeContents() {
        if (!root.vesk)
            return
        place(root.vesk.compactLeadingContent, leadingSlot)
        place(root.vesk.compactTrailingContent, trailingSlot)
        const expanded = root.vesk.expandedContent
        if (expanded && expanded.parent !== expandedSlot) {
            place(expanded, expandedSlot)
            // It takes all the width offered, centred in the height.
            expanded.width = Qt.binding(() => expandedSlot.width)
            expanded.y = Qt.binding(() => (expandedSlot.height - expanded.implicitHeight) / 2)
        }
    }

    onVeskChanged: {
        placeContents()
        report()
    }
    Component.onCompleted: {
        placeContents()
        report()
    }

    VeskChromeMetrics {
        id: metrics
        objectName: "veskChromeMetrics"
        vesk: root.vesk
        containerWidth: root.width
        leadingContentSize: root.idealSize(root.leadingContent)
        trailingContentSize: root.idealSize(root.trailingContent)
        expandedContentSize: root.idealSize(root.expandedContent)
        onChromeFrameChanged: root.report()
        onExpandedContentSizeChanged: {
            if (root.vesk)
                root.vesk.expandedContentSizeChanged()
        }
    }

    // Changes of state, of the sides' widths and of hovering all move along the conversion spring.
    SpringCurve {
        id: conversion
        response: root.vesk ? root.vesk.conversionAnimation.response : 0.4
        dampingFraction: root.vesk ? root.vesk.conversionAnimation.dampingFraction : 0.85
    }

    // What is drawn: the metrics on their way along the spring.
    QtObject {
        id: shown
        objectName: "veskShownMetrics"
        property real chromeWidth: metrics.chromeSize.width
        property real chromeHeight: metrics.chromeSize.height
        property real leadingMargin: metrics.leadingBalanceMargin
        property real trailingMargin: metrics.trailingBalanceMargin
        property real topInset: metrics.floatingTopInset
        property real topRadius: metrics.chromeTopCornerRadius
        property real bottomRadius: metrics.chromeBottomCornerRadius
        property real rowWidth: metrics.rowSize.width
        property real rowHeight: metrics.rowSize.height
        property real rowOffset: metrics.rowOffset
        property real areaWidth: metrics.expandedAreaSize.width
        property real areaHeight: metrics.expandedAreaSize.height
        property real areaOffset: metrics.expandedAreaOffset

        Behavior on chromeWidth { VeskViewSpring { spring: conversion } }
        Behavior on chromeHeight { VeskViewSpring { spring: conversion } }
        Behavior on leadingMargin { VeskViewSpring { spring: conversion } }
        Behavior on trailingMargin { VeskViewSpring { spring: conversion } }
        Behavior on topInset { VeskViewSpring { spring: conversion } }
        Behavior on topRadius { VeskViewSpring { spring: conversion } }
        Behavior on bottomRadius { VeskViewSpring { spring: conversion } }
        Behavior on rowWidth { VeskViewSpring { spring: conversion } }
        Behavior on rowHeight { VeskViewSpring { spring: conversion } }
        Behavior on rowOffset { VeskViewSpring { spring: conversion } }
        Behavior on areaWidth { VeskViewSpring { spring: conversion } }
        Behavior on areaHeight { VeskViewSpring { spring: conversion } }
        Behavior on areaOffset { VeskViewSpring { spring: conversion } }
    }

    // The chrome with its balance margins and floating band: the rectangle the state object is told.
    Item {
        id: frame
        objectName: "veskChromeFrame"
        x: (root.width - width) / 2
        width: shown.leadingMargin + shown.chromeWidth + shown.trailingMargin
        height: shown.topInset + shown.chromeHeight

        Item {
            id: chrome
            objectName: "veskChrome"
            x: shown.leadingMargin
            y: shown.topInset
            width: shown.chromeWidth
            height: shown.chromeHeight
            // Hovering follows the outline: the margins and the band are outside the chrome, and
            // the flares and curved corners outside the outline.
            containmentMask: outline

            VeskViewOutline {
                id: outline
                objectName: "veskOutline"
                anchors.fill: parent
                floating: metrics.floating
                topCornerRadius: shown.topRadius
                bottomCornerRadius: shown.bottomRadius
                vesk: root.vesk
                dark: root.dark
            }

            // The body, between the flares: host content never draws beyond it.
            Item {
                id: body
                objectName: "veskChromeBody"
                x: shown.topRadius
                width: parent.width - 2 * shown.topRadius
                height: parent.height
                clip: true

                Item {
                    id: row
                    objectName: "veskCompactRow"
                    x: (body.width - width) / 2 + shown.rowOffset
                    y: (body.height - height) / 2
                    width: shown.rowWidth
                    height: shown.rowHeight

                    Item {
                        id: leadingSide
                        objectName: "veskLeadingSide"
                        y: (row.height - height) / 2
                        width: metrics.leadingSideSize.width
                        height: metrics.leadingSideSize.height
                        opacity: metrics.leadingSideShown ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { VeskViewSpring { spring: conversion } }

                        Item {
                            id: leadingSlot
                            x: metrics.sideOuterBand
                            y: metrics.sideTopBand
                        }
                    }

                    Item {
                        id: trailingSide
                        objectName: "veskTrailingSide"
                        x: row.width - width
                        y: (row.height - height) / 2
                        width: metrics.trailingSideSize.width
                        height: metrics.trailingSideSize.height
                        opacity: metrics.trailingSideShown ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { VeskViewSpring { spring: conversion } }

                        Item {
                            id: trailingSlot
                            y: metrics.sideTopBand
                        }
                    }
                }

                Item {
                    id: area
                    objectName: "veskExpandedArea"
                    x: (body.width - width) / 2 + shown.areaOffset
                    y: (body.height - height) / 2
                    width: shown.areaWidth
                    height: shown.areaHeight

                    // Behind the content while it publishes a colour; it fades in and out, and
                    // from one colour to the next, over 0.28 s.
                    VeskAmbientColorBackground {
                        id: wash
                        objectName: "veskAmbientWash"
                        property color lastColor: "transparent"
                        color: lastColor
                        opacity: root.ambientColor !== undefined ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] } }
                        Behavior on lastColor { ColorAnimation { duration: 280; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] } }
                        Connections {
                            target: root
                            function onAmbientColorChanged() {
                                if (root.ambientColor !== undefined)
                                    wash.lastColor = root.ambientColor
                            }
                        }
                    }

                    Item {
                        id: expandedSlot
                        objectName: "veskExpandedSlot"
                        x: metrics.expandedContentInsets.leading
                        y: metrics.expandedContentInsets.top
                        width: parent.width - metrics.expandedContentInsets.leading - metrics.expandedContentInsets.trailing
                        height: parent.height - metrics.expandedContentInsets.top - metrics.expandedContentInsets.bottom
                        VeskEnvironment.contentInsets: metrics.contentInsets
                        opacity: metrics.expanded ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { VeskViewSpring { spring: conversion } }
                    }
                }
            }

            // The feedback light is drawn here, over the content and inside the outline. It is
            // worked out again on each display frame only while it runs.
            Item {
                id: overlaySlot
                objectName: "veskOverlaySlot"
                anchors.fill: parent

                VeskFeedbackOverlay {
                    id: feedback
                    objectName: "veskFeedbackOverlay"
                    anchors.fill: parent
                    event: root.vesk ? root.vesk.feedbackEvent : undefined
                    floating: metrics.floating
                    topCornerRadius: shown.topRadius
                    bottomCornerRadius: shown.bottomRadius
                    reduceMotion: root.vesk ? root.vesk.reduceMotion : false

                    FrameAnimation {
                        running: feedback.running
                        onTriggered: feedback.advance()
                    }
                }
            }

            HoverHandler {
                id: hover
                onHoveredChanged: {
                    if (root.vesk)
                        root.vesk.handleHover(hover.hovered)
                }
            }
        }
    }
}
