// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Media

// The media page's card on the notch's home row: what plays now (NotchHomeMediaCard), a new
// track swapping in with the track-swap motion, or "Nothing playing" with what can appear. The
// notch hosts it with the page's services and opens the page on request.
Item {
    id: root

    property MediaPageServices services
    //! The host shows the home page now.
    property bool homeShown: false

    //! The cover or the title was pressed: the host shows the media page.
    signal pageRequested()

    NotchMediaModel {
        id: media
        services: root.services
    }

    Loader {
        anchors.fill: parent
        sourceComponent: media.hasSnapshot ? card : empty
    }

    Component {
        id: card
        MediaTrackIdentityView {
            identity: media.identity
            content: Component {
                NotchHomeMediaCard {
                    services: root.services
                    snapshot: media.snapshot
                    homeShown: root.homeShown
                    onPageRequested: root.pageRequested()
                }
            }
        }
    }

    Component {
        id: empty
        Item {
            objectName: "homeMediaEmpty"
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 6
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        systemImage: "music.note"
                        size: 12
                        color: "white"
                    }
                    TText {
                        text: "Nothing playing"
                        font: SystemTextStyle.captionSemibold
                        color: "white"
                    }
                }
                TText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: "Spotify, browsers and other MPRIS players appear here."
                    font: SystemTextStyle.caption
                    color: Qt.rgba(1, 1, 1, 0.46)
                }
            }
        }
    }
}
