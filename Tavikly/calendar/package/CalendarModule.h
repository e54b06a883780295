// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Calendar" feature module; its settings section shows the calendar service's status,
//! and takes that service as its `services` property.
class CalendarModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The calendar service.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
