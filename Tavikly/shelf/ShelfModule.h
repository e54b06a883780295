// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Tavikly Shelf" feature module.
class ShelfModule final : public TavikModule
{
public:
    // Static, so ShelfPackage can list the module without creating one; descriptor() returns this
    // same object.
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
    [[nodiscard]] std::optional<QUrl> pageView() const override { return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Shelf/views/ShelfView.qml")); }
    // The result is the address of a reference, and ShelfPackage keeps ownership of the object.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
