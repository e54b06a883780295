// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Design

// A track's square cover (the design's ArtworkSquare), named by the track: its embedded cover
// and its application, the desktop-file id else the source's id.
ArtworkSquare {
    //! The track (a MediaSessionSnapshot), or undefined.
    property var snapshot

    artwork: snapshot ? snapshot.artwork : undefined
    application: snapshot ? snapshot.artworkApplication : ""
}
