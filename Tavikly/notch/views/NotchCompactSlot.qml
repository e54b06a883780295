// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// One of the two squares beside the resting notch: the cover of what plays or is paused on the
// leading side, the playback bars on the trailing side, and a clear square of the same size
// without media, so the resting shape never changes. The bars move only while the notch rests.
Item {
    id: root

    property NotchViewServices services
    //! "leading" or "trailing".
    property string side: "leading"
    readonly property bool hasMedia: services !== null && services.hasVisibleMedia

    implicitWidth: 28
    implicitHeight: 28
    objectName: side === "trailing" ? "tavik-notch-compact-trailing" : "tavik-notch-resting"

    Accessible.role: Accessible.Button
    Accessible.name: "Open " + "Tavikly Notch" + (side === "trailing" ? " tray" : "")
    Accessible.onPressAction: if (root.services) root.services.activate()

    Loader {
        objectName: "compactArtwork"
        anchors.fill: parent
        active: root.side === "leading" && root.hasMedia
        sourceComponent: MediaTrackIdentityView {
            identity: root.services.visibleMediaIdentity
            content: Component {
                ArtworkSquare {
                    readonly property var snapshot: root.services.visibleMediaSnapshot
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
            isPlaying: root.services.isVisibleMediaPlaying && root.services.notch.presentationState === "resting"
        }
    }
}
