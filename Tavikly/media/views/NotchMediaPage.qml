// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// The media page: what plays now, as large as the notch allows. The cover on the left, then
// the title, the artist (or the source's name) and the transport buttons; the placeholder tile,
// "Nothing playing" and the media service's status when nothing plays. A new track swaps the
// cover and the texts together with the track-swap motion; a change of state alone keeps them.
Item {
    id: root

    property MediaPageServices services

    readonly property real artworkSide: 82
    readonly property real gap: 14

    NotchMediaModel {
        id: media
        services: root.services
    }

    // The artwork slot: the track's cover, or the placeholder tile without a track.
    Item {
        id: artworkSlot
        objectName: "mediaArtworkSlot"
        anchors.verticalCenter: parent.verticalCenter
        width: root.artworkSide
        height: root.artworkSide

        MediaTrackIdentityView {
            objectName: "mediaArtworkTrack"
            anchors.fill: parent
            visible: media.hasSnapshot
            identity: media.identity
            content: Component {
                NotchMediaArtwork {
                    id: artwork
                    objectName: "mediaArtwork"
                    size: root.artworkSide
                    radius: 13
                    TrackFollower { onSnapshotChanged: artwork.snapshot = snapshot }
                }
            }
        }

        Rectangle {
            objectName: "mediaPlaceholderTile"
            anchors.fill: parent
            visible: !media.hasSnapshot
            radius: 13
            color: Qt.rgba(1, 1, 1, 0.07)
            SymbolImage {
                anchors.centerIn: parent
                systemImage: "music.note"
                size: 26
                color: "#0a84ff"
            }
        }
    }

    Column {
        id: details
        objectName: "mediaDetails"
        x: artworkSlot.width + root.gap
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - x)
        spacing: 7

        // The track's texts, made anew for each track.
        MediaTrackIdentityView {
            id: trackTexts
            objectName: "mediaTrackTexts"
            visible: media.hasSnapshot
            width: details.width
            height: media.hasSnapshot ? textBlock.implicitHeight : 0
            identity: media.identity
            content: Component {
                TrackTexts {}
            }
        }

        Column {
            objectName: "mediaEmptyTexts"
            visible: !media.hasSnapshot
            width: details.width
            spacing: 7
            TText {
                id: emptyTitle
                objectName: "mediaEmptyTitle"
                width: parent.width
                text: "Nothing playing"
                textFormat: Text.PlainText
                font: SystemTextStyle.headline
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            // The status says more only when it is not the title again ("Nothing playing").
            TText {
                objectName: "mediaStatus"
                visible: text !== "" && text !== emptyTitle.text
                width: parent.width
                text: media.status
                textFormat: Text.PlainText
                font: SystemTextStyle.caption
                color: Qt.rgba(1, 1, 1, 0.54)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        // The transport row, across the column with its buttons in the middle.
        Item {
            width: details.width
            height: transport.height
            NotchMediaTransportControls {
                id: transport
                objectName: "mediaTransport"
                anchors.horizontalCenter: parent.horizontalCenter
                services: root.services
            }
        }
    }

    // Measures the texts of the track for the identity view, which sizes its content to itself;
    // drawn clear (an invisible column would lay out nothing).
    TrackTexts {
        id: textBlock
        live: true
        opacity: 0
        enabled: false
        Accessible.ignored: true
    }

    // The snapshots of the track that was current when it was made: a leaving track's content
    // keeps showing that track while the next one comes in.
    component TrackFollower: QtObject {
        id: follower
        property var snapshot
        property string madeFor
        Component.onCompleted: {
            madeFor = media.identity
            snapshot = media.snapshot
        }
        readonly property Connections follow: Connections {
            target: media
            function onSnapshotChanged() {
                if (media.identity === follower.madeFor)
                    follower.snapshot = media.snapshot
            }
        }
    }

    // The title (two lines at most) over the artist or source (one line) of a track.
    component TrackTexts: Column {
        id: texts
        //! Follows the media service rather than one track (the hidden measure).
        property bool live: false
        readonly property var snapshot: live ? media.snapshot : follower.snapshot
        width: details.width
        spacing: 7
        TrackFollower { id: follower }
        TText {
            objectName: "mediaTitle"
            width: parent.width
            // The clear copy that measures the track is not read out beside the one that shows.
            Accessible.ignored: texts.live || !visible || text.length === 0
            text: texts.snapshot ? texts.snapshot.title : ""
            textFormat: Text.PlainText
            font: SystemTextStyle.headline
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        TText {
            objectName: "mediaSubtitle"
            width: parent.width
            Accessible.ignored: texts.live || !visible || text.length === 0
            text: !texts.snapshot ? "" : texts.snapshot.artist !== "" ? texts.snapshot.artist : texts.snapshot.sourceName
            textFormat: Text.PlainText
            font: SystemTextStyle.caption
            color: Qt.rgba(1, 1, 1, 0.54)
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
