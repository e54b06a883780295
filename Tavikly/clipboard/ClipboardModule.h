// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Encrypted Clipboard" feature module.
class ClipboardModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
    [[nodiscard]] std::optional<QUrl> pageView() const override { return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/clipboard/views/ClipboardHistoryView.qml")); }
    //! The environment, which the clipboard views reach through its QML-facing part.
    [[nodiscard]] QObject *viewServices(AppEnvironment &environment) override;
};
