// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Camera

// The camera page: the camera's picture as a mirror while the camera runs; otherwise what the
// camera service says, with "Try Again" and "Camera Settings". While the notch asks for the
// camera, or lacks it, a card says so.
Item {
    id: root

    property CameraPageServices services

    objectName: "notchCameraRoute"
    readonly property string content: pageModel.content
    readonly property bool live: content === "live"
    // The mirror is made when it first shows and kept, so its picture is bound once.
    property bool mirrorMade: false

    onLiveChanged: if (live) mirrorMade = true
    Component.onCompleted: if (live) mirrorMade = true

    CameraPageModel {
        id: pageModel
        objectName: "cameraPageModel"
        host: root.services ? root.services.host : null
    }

    // Once the mirror shows and the notch has settled on the page, the camera is started (again).
    NotchRouteTask {
        host: root.services ? root.services.host : null
        route: "camera"
        active: root.live
        onArrived: if (root.live) pageModel.start()
    }

    NotchAccessProgressCard {
        objectName: "cameraProgress"
        anchors.centerIn: parent
        visible: root.content === "waiting"
        title: "Camera Mirror"
        message: "Waiting for camera access…"
    }

    NotchAccessStatusCard {
        objectName: "cameraAccessCard"
        anchors.centerIn: parent
        visible: root.content === "accessStatus"
        status: pageModel.accessStatus
        onOpenSettings: pageModel.openPermissionSettings()
    }

    Loader {
        id: mirror
        objectName: "cameraMirror"
        anchors.fill: parent
        active: root.mirrorMade
        visible: root.live
        source: "NotchCameraMirror.qml"
        onLoaded: item.session = Qt.binding(() => pageModel.session)
    }

    Column {
        objectName: "cameraUnavailableState"
        anchors.centerIn: parent
        spacing: 8
        visible: root.content === "unavailable"

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            systemImage: "camera.fill"
            size: 22
            color: "#0a84ff"
        }
        TText {
            objectName: "cameraStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 24)
            text: pageModel.status
            font: SystemTextStyle.caption
            color: Qt.rgba(1, 1, 1, 0.62)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            NotchBorderedButton {
                objectName: "cameraTryAgain"
                text: "Try Again"
                onClicked: pageModel.start()
            }
            NotchBorderedButton {
                objectName: "cameraSettings"
                text: "Camera Settings"
                onClicked: pageModel.openPermissionSettings()
            }
        }
    }
}
