// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class SnapNoticePresenter;
class WindowGestureService;
class WindowInteractionTracker;
class WindowManagerService;
class WindowViewServices;

//! Window management: the snap notice, the interaction tracker, the window manager, the gesture
//! monitor, the services its views take, and its module.
class WindowsPackage final : public FeaturePackage
{
public:
    WindowsPackage();
    ~WindowsPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<SnapNoticePresenter> m_snapNotice;
    std::unique_ptr<WindowInteractionTracker> m_tracker;
    std::unique_ptr<WindowManagerService> m_windowManager;
    std::unique_ptr<WindowGestureService> m_gestures;
    std::unique_ptr<WindowViewServices> m_viewServices;
};
