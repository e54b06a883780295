// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes
import QtMultimedia
import Tavikly.Core
import Tavikly.Design
import Tavikly.Camera

// The camera page's live mirror: the camera's picture flipped like a mirror, filling a rounded
// frame 7 in from the page's edges, with a green "Camera active" badge in the corner. Loaded
// only once the camera runs, so the camera's libraries wait for their first use.
Item {
    id: root

    //! The capture to show (the camera page model's session).
    property QtObject session
    //! The page's background, drawn over the picture outside the frame's rounded corners.
    property color backgroundColor: "black"

    // A box a little larger than w × h, less the w × h rectangle with corners of radius r.
    function outsideCorners(w, h, r) {
        return "M -1 -1 H " + (w + 1) + " V " + (h + 1) + " H -1 Z"
            + " M " + r + " 0 H " + (w - r) + " A " + r + " " + r + " 0 0 1 " + w + " " + r
            + " V " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
            + " H " + r + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
            + " V " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
    }

    Item {
        id: frame
        anchors.fill: parent
        anchors.margins: 7

        VideoOutput {
            id: video
            objectName: "cameraVideo"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
            transform: Scale { origin.x: video.width / 2; xScale: -1 }
        }

        // Only the rounded frame shows the picture.
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: root.backgroundColor
                strokeColor: "transparent"
                fillRule: ShapePath.OddEvenFill
                PathSvg { path: root.outsideCorners(frame.width, frame.height, 15) }
            }
        }
    }

    CameraMirrorPreview {
        session: root.session
        output: video
    }

    Row {
        objectName: "cameraActiveBadge"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 3
        Accessible.role: Accessible.StaticText
        Accessible.name: "Camera active"

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            systemImage: "circle.fill"
            size: 8
            color: "#30d158"
        }
        TText {
            text: "Camera active"
            font: SystemTextStyle.caption2Semibold
            color: "#30d158"
            textFormat: Text.PlainText
        }
    }
}
