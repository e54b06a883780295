// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Camera Mirror" feature module: stopping it stops the camera; its settings section shows
//! the camera mirror's status, and takes the camera mirror service as its `services` property.
class CameraMirrorModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
    void stop(AppServices &environment) override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The camera mirror service.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
