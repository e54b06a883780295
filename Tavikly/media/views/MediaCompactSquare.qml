// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// What now playing shows in one of the squares beside the resting notch: the cover of what plays
// or is paused on the leading side, the playback bars on the trailing side, nothing without
// media. The bars move only while the notch rests.
Item {
    id: root

    property MediaCompactSource source
    //! "leading" or "trailing".
    property string side: "leading"
    //! The notch rests.
    property bool resting: false
    readonly property bool hasMedia: source !== null && source.hasContent

    Loader {
        objectName: "compactArtwork"
        anchors.fill: parent
        active: root.side === "leading" && root.hasMedia
        sourceComponent: MediaTrackIdentityView {
            identity: root.source.identity
            content: Component {
                ArtworkSquare {
                    readonly property var snapshot: root.source.snapshot
                    size: 28
                    radius: 8
                    artwork: snapshot ? snapshot.artwork : undefined
                    application: snapshot ? snapshot.artworkApplication : ""
                }
            }
        }
    }

    Loader {
        objectName: "compactBars"
        width: 22
        height: 18
        anchors.centerIn: parent
        active: root.side === "trailing" && root.hasMedia
        sourceComponent: PlaybackBars {
            isPlaying: root.source.isPlaying && root.resting
        }
    }
}
