// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// One track in the notch's hover preview or announcement: its cover on the left, the playing
// indicator and the play/pause glyph at the top right, the title line under both, across the row
// to its right padding. The glyph is no button:
// the notch's click hit test looks for it 12 from the right edge and glyphTop from the top, so it
// stays the row's last element and is placed exactly there.
Item {
    id: root

    property MediaCompactSource source
    //! The track (a MediaSessionSnapshot).
    property var snapshot
    property real artworkSize: 38
    //! Shows the artist (else the source's name) beside the title.
    property bool showsSecondary: false
    //! Where the glyph's square starts below the top.
    property real glyphTop: 13
    //! The notch's hover chrome has grown: the title may scroll.
    property bool settled: true
    //! The notch's open content fades away: the bars stand.
    property bool dismissing: false

    readonly property bool playing: snapshot !== undefined && snapshot.playbackState === "playing"
    readonly property string secondaryText: !snapshot ? "" : snapshot.artist !== "" ? snapshot.artist : snapshot.sourceName
    readonly property font titleFont: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })

    Column {
        id: details
        x: 12
        y: 5
        width: indicator.x - 8 - x
        spacing: 3

        MediaTrackIdentityView {
            objectName: "compactArtwork"
            width: root.artworkSize
            height: root.artworkSize
            identity: root.source ? root.source.identityOf(root.snapshot) : ""
            content: Component {
                ArtworkSquare {
                    size: root.artworkSize
                    radius: 8
                    artwork: root.snapshot ? root.snapshot.artwork : undefined
                    application: root.snapshot ? root.snapshot.artworkApplication : ""
                }
            }
        }

        Row {
            objectName: "compactTitleLine"
            // Below the indicator it runs to the right padding: stopped beside the artwork's
            // column, a scrolling title would end in the air well before the notch's edge.
            width: details.y + y >= indicator.y + indicator.height ? root.width - 2 * details.x : details.width
            height: 16
            spacing: 7

            Loader {
                id: title
                objectName: "compactTitle"
                // The title keeps its width before the secondary text does.
                width: Math.min(Math.ceil(titleMetrics.advanceWidth) + 1, parent.width - (secondary.visible ? secondary.width + 7 : 0))
                height: 16
                sourceComponent: root.settled ? marquee : plain
            }
            Text {
                id: secondary
                objectName: "compactSecondary"
                visible: root.showsSecondary && text !== ""
                width: Math.min(Math.ceil(secondaryMetrics.advanceWidth) + 1, 96)
                TextMetrics { id: secondaryMetrics; font: secondary.font; text: secondary.text }
                height: 16
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: root.secondaryText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.Medium })
                color: Qt.rgba(1, 1, 1, 0.46)
                Accessible.ignored: true
            }
        }
    }

    // Measured as the marquee measures it, so a title that fits stands still.
    TextMetrics {
        id: titleMetrics
        font: Qt.font({ family: SystemTextStyle.family, pixelSize: 11, weight: Font.DemiBold })
        text: root.snapshot ? root.snapshot.title : ""
    }

    Component {
        id: plain
        Text {
            objectName: "plainTitle"
            height: 16
            verticalAlignment: Text.AlignVCenter
            text: root.snapshot && root.snapshot.title !== undefined ? root.snapshot.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: root.titleFont
            color: Qt.rgba(1, 1, 1, 0.92)
            Accessible.ignored: true
        }
    }
    Component {
        id: marquee
        MarqueeText {
            objectName: "marqueeTitle"
            text: root.snapshot && root.snapshot.title !== undefined ? root.snapshot.title : ""
            font: root.titleFont
            foregroundStyle: Qt.rgba(1, 1, 1, 0.92)
            spacing: 32
            speed: 36
            lineHeight: 16
            measurementFontSize: 11
            measurementWeight: Font.DemiBold
            holdDelay: 0.8
        }
    }

    Row {
        id: indicator
        objectName: "compactPlaybackIndicator"
        x: root.width - 12 - width
        y: root.glyphTop
        height: 22
        spacing: 8

        PlaybackBars {
            objectName: "compactIndicatorBars"
            width: 22
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            isPlaying: root.playing && root.settled && !root.dismissing
        }
        SymbolImage {
            objectName: "tavik-notch-play-pause"
            width: 22
            height: 22
            size: 11
            font.weight: Font.DemiBold
            systemImage: root.playing ? "pause.fill" : "play.fill"
            color: "white"
            Accessible.ignored: false
            Accessible.role: Accessible.StaticText
            Accessible.name: root.playing ? "Pause" : "Play"
        }
    }
}
