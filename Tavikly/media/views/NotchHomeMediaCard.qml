// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// The home page's now-playing card: a large cover and the title (both open the media page), the
// artist or source, the transport controls, and the progress row. The row is worked out from the
// snapshot and the clock alone, redrawn only when it next looks different (the elapsed text each
// second, the bar at each pixel, at most 30 times a second) and only while the home page shows
// and the track plays.
Item {
    id: root

    property MediaPageServices services
    //! The track (a MediaSessionSnapshot).
    property var snapshot
    //! The host shows the home page now: the progress row runs only then.
    property bool homeShown: false

    //! The cover or the title was pressed: the host shows the media page.
    signal pageRequested()

    readonly property bool playing: !!snapshot && snapshot.playbackState === "playing"
    //! The progress row now (a NotchMediaProgress), or undefined.
    property var progress: services ? services.progressNow(snapshot) : undefined
    readonly property font captionFont: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.Normal })

    function redraw() {
        root.progress = root.services ? root.services.progressNow(root.snapshot) : undefined
        const bar = progressRow.item ? progressRow.item.barWidth * Screen.devicePixelRatio : 0
        const delay = root.services ? root.services.progressChangeDelay(root.snapshot, bar) : -1
        // Standing (at the end), it looks again each second.
        clock.interval = delay > 0 ? delay : 1000
    }
    onSnapshotChanged: redraw()

    Timer {
        id: clock
        objectName: "homeProgressClock"
        running: root.playing && root.services !== null && root.homeShown && root.visible
        repeat: true
        onTriggered: root.redraw()
        onRunningChanged: if (running) root.redraw()
    }

    Column {
        anchors.fill: parent
        spacing: 8

        Row {
            objectName: "homeMediaHeader"
            width: parent.width
            height: 80
            spacing: 8

            Item {
                objectName: "homeMediaArtwork"
                width: 80
                height: 80
                Accessible.role: Accessible.Button
                Accessible.name: root.snapshot ? root.snapshot.title : ""
                Accessible.onPressAction: root.pageRequested()
                NotchMediaArtwork { anchors.fill: parent; size: 80; radius: 14; snapshot: root.snapshot }
                TapHandler { onTapped: root.pageRequested() }
            }

            Column {
                width: parent.width - 88
                height: 80
                spacing: 2

                Item {
                    objectName: "homeMediaTitleButton"
                    width: parent.width
                    height: titleColumn.height
                    Accessible.role: Accessible.Button
                    Accessible.name: root.snapshot ? root.snapshot.title : ""
                    Accessible.description: subtitle.text
                    Accessible.onPressAction: root.pageRequested()
                    TapHandler { onTapped: root.pageRequested() }

                    Column {
                        id: titleColumn
                        width: parent.width
                        spacing: 2
                        MarqueeText {
                            objectName: "homeMediaTitle"
                            width: parent.width
                            text: root.snapshot ? root.snapshot.title : ""
                            font: Qt.font({ family: SystemTextStyle.family, pixelSize: 13, weight: Font.DemiBold })
                            foregroundStyle: "white"
                            spacing: 32
                            speed: 36
                            lineHeight: 16
                            measurementFontSize: 13
                            measurementWeight: Font.DemiBold
                            holdDelay: 1.25
                            Accessible.ignored: true
                        }
                        Text {
                            id: subtitle
                            objectName: "homeMediaSubtitle"
                            width: parent.width
                            text: !root.snapshot ? "" : root.snapshot.artist !== "" ? root.snapshot.artist : root.snapshot.sourceName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: root.captionFont
                            color: Qt.rgba(1, 1, 1, 0.6)
                            Accessible.ignored: true
                            Behavior on text {
                                SequentialAnimation {
                                    NumberAnimation { target: subtitle; property: "opacity"; to: 0; duration: 90 }
                                    PropertyAction {}
                                    NumberAnimation { target: subtitle; property: "opacity"; to: 1; duration: 90 }
                                }
                            }
                            HoverHandler { id: subtitleHover }
                            TToolTip {
                                visible: subtitleHover.hovered && !!root.snapshot && root.snapshot.isFromEnhancedProvider
                                text: "Detected through enhanced media access"
                            }
                        }
                    }
                }

                Item { width: 1; height: Math.max(8, parent.height - titleColumn.height - transport.height - 4) }

                NotchMediaTransportControls {
                    id: transport
                    objectName: "homeMediaTransport"
                    anchors.horizontalCenter: parent.horizontalCenter
                    services: root.services
                }
            }
        }

        Loader {
            id: progressRow
            objectName: "homeMediaProgress"
            width: parent.width
            height: 16
            active: root.progress !== undefined
            sourceComponent: RowLayout {
                readonly property real barWidth: middle.width
                spacing: 8
                Text {
                    objectName: "homeMediaElapsed"
                    Layout.minimumWidth: 34
                    Layout.preferredHeight: 16
                    verticalAlignment: Text.AlignVCenter
                    text: root.progress ? root.progress.elapsedText : ""
                    font: SystemTextStyle.captionMonospaced
                    color: Qt.rgba(1, 1, 1, 0.48)
                    Accessible.ignored: true
                }
                Item {
                    id: middle
                    objectName: "homeMediaMiddle"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 16
                    readonly property string kind: root.progress ? root.progress.middle : "empty"
                    Rectangle {
                        objectName: "homeMediaTrack"
                        visible: middle.kind !== "empty"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, middle.kind === "bar" ? 0.14 : 0.24)
                    }
                    Rectangle {
                        objectName: "homeMediaFill"
                        visible: middle.kind === "bar"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width * (root.progress ? root.progress.fraction : 0)
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.58)
                    }
                }
                Text {
                    objectName: "homeMediaLength"
                    Layout.minimumWidth: 34
                    Layout.preferredHeight: 16
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignRight
                    text: root.progress ? root.progress.durationText : ""
                    font: SystemTextStyle.captionMonospaced
                    color: Qt.rgba(1, 1, 1, 0.48)
                    Accessible.ignored: true
                }
            }
        }
    }
}
