// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Notch

// The hover preview: the compact slot's preview while its source has content; or, with none, what
// the source says of having nothing over "Open Tavikly Notch", shown as well as said (the notch
// grows for the preview either way, and an empty black box would look broken).
Item {
    id: root

    property NotchViewServices services
    readonly property NotchCompactSource source: services ? services.compactSource : null
    readonly property bool hasContent: services !== null && services.hasCompactContent

    Accessible.role: Accessible.StaticText
    Accessible.name: hasContent ? "" : "Open " + "Tavikly Notch"
    Accessible.description: hasContent || !source ? "" : source.emptyText
    Accessible.ignored: hasContent

    Column {
        objectName: "hoverPreviewIdle"
        anchors.centerIn: parent
        width: parent.width - 24
        visible: !root.hasContent
        spacing: 2
        Text {
            objectName: "hoverPreviewIdleTitle"
            width: parent.width
            visible: text !== ""
            text: root.source ? root.source.emptyText : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.DemiBold })
            color: Qt.rgba(1, 1, 1, 0.92)
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            objectName: "hoverPreviewIdleHint"
            width: parent.width
            text: root.Accessible.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Qt.font({ family: SystemTextStyle.family, pixelSize: 10, weight: Font.Medium })
            color: Qt.rgba(1, 1, 1, 0.46)
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    Loader {
        anchors.fill: parent
        active: root.hasContent
        source: root.services ? root.services.compactHoverPreview : ""
        onLoaded: {
            item.source = Qt.binding(() => root.source)
            item.settled = Qt.binding(() => root.services !== null && root.services.notch.hoverChromeSettled)
            item.dismissing = Qt.binding(() => root.services !== null && root.services.notch.isExpandedContentDismissing)
        }
    }
}
