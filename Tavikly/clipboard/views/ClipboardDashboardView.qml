// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// The clipboard module's line on the dashboard: how many entries are saved.
Text {
    id: root

    property ClipboardViewServices services

    objectName: "clipboardDashboardSummary"
    text: summaryModel.summary
    textFormat: Text.PlainText
    font: SystemTextStyle.subheadline
    color: TColor.textSecondary
    Accessible.name: text

    ClipboardMenuModel {
        id: summaryModel
        services: root.services
        limit: 0
    }
}
