// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class CalendarPageServices;
class CalendarService;

//! The calendar feature: its service and its module.
class CalendarPackage final : public FeaturePackage
{
public:
    CalendarPackage();
    ~CalendarPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    //! Adds its page to the notch's, when there is a notch.
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<CalendarService> m_service;
    std::unique_ptr<CalendarPageServices> m_pageServices;
};
