// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Workspaces

// The workspaces module's line on the dashboard.
TText {
    text: "Apps, links, files, and window layouts"
    textFormat: Text.PlainText
    font: SystemTextStyle.caption
    color: TToken.textSecondary
}
