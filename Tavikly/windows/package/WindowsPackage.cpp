// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsPackage.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "SnapNoticePresenter.h"
#include "WindowGestureService.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerModule.h"
#include "WindowManagerService.h"
#include "WindowViewServices.h"

// Creates the window management services, owns them and publishes them for the rest of the
// application. initialize() builds them in order of need: the tracker comes before the window
// manager that is given it, and publishing comes last, once every object exists. Other code
// receives references, so this package has to outlive their use.
WindowsPackage::WindowsPackage() = default;
// Defined here because the header only forward-declares the service types, and unique_ptr needs
// the complete types to delete them. Members are destroyed in reverse order, so the window manager
// goes before the tracker.
WindowsPackage::~WindowsPackage() = default;

QList<const ModuleDescriptor *> WindowsPackage::moduleDescriptors() const
{
    return {&WindowManagerModule::staticDescriptor()};
}

void WindowsPackage::initialize(AppServices &app)
{
    m_snapNotice = std::make_unique<SnapNoticePresenter>(app.screens(), app.scheduler());
    m_tracker = std::make_unique<WindowInteractionTracker>(app.accessibility(), app.screens(), app.eventMonitors(), app.scheduler());
    // Window management reads the gap at each use.
    AppSettings *settings = &app.settings();
    m_windowManager = std::make_unique<WindowManagerService>(
        app.permissions(), *m_tracker, [settings] { return settings->windowGap(); }, app.accessibility(), app.screens(),
        app.scheduler());
    // A monitor given in place of the default one is used as it is; the default is then never made.
    WindowGestureMonitoring *gestures = app.gestureReplacement();
    // With a replacement, m_gestures stays null and this package does not own the monitor; the
    // local pointer covers both cases for publishing.
    if (!gestures) {
        m_gestures = std::make_unique<WindowGestureService>(app.gestureEvents(), app.scheduler());
        gestures = m_gestures.get();
    }
    AppServices *services = &app;
    m_viewServices = std::make_unique<WindowViewServices>(
        app.settings(), app.state(), app.permissionAccess(), app.scheduler(),
        WindowViewServices::Actions{[services](WindowAction action) { services->performWindowAction(action); },
                                    [services] { services->refreshModules(); }});

    PackageServices &published = app.packageServices();
    published.publish(*m_snapNotice);
    // Publishing under the interface as well lets other features ask for the service without
    // knowing its class. The gesture monitor is published only as its interface, since it may be a
    // replacement of another class.
    published.publish<SnapNoticeShowing>(*m_snapNotice);
    published.publish(*m_tracker);
    published.publish<WindowInteractionTracking>(*m_tracker);
    published.publish(*m_windowManager);
    published.publish<WindowControlling>(*m_windowManager);
    published.publish<WindowGestureMonitoring>(*gestures);
    published.publish(*m_viewServices);
}

std::vector<std::unique_ptr<TavikModule>> WindowsPackage::makeModules(AppServices &)
{
    return makeModuleList<WindowManagerModule>();
}
