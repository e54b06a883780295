// SPDX-License-Identifier: GPL-3.0-or-later
// A module's menu section or panel in the command centre, its links routed to the content model.
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.MainWindow

ModuleViewHost {
    required property var contentModel

    onOpenSection: (section) => contentModel.openSection(section)
    onShowPanel: (module, key) => contentModel.showPanel(module, key)
    onBack: contentModel.back()
}
