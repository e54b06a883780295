// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherPackage.h"

#include "AppNotifications.h"
#include "AppServices.h"
#include "AppSettings.h"
#include "SwitcherViewServices.h"
#include "WindowActivityService.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "WindowInteractionTracking.h"
#include "WindowPreviewService.h"
#include "WindowSwitcherController.h"
#include "WindowSwitcherModule.h"

#include "accessibility/Accessibility.h"
#include "defaults/UserDefaults.h"
#include "windowserver/ModifierState.h"

SwitcherPackage::SwitcherPackage() = default;
SwitcherPackage::~SwitcherPackage() = default;

QList<const ModuleDescriptor *> SwitcherPackage::moduleDescriptors() const
{
    return {&WindowSwitcherModule::staticDescriptor()};
}

void SwitcherPackage::initialize(AppServices &app)
{
    AppSettings *settings = &app.settings();
    WindowControlling &windowManager = app.service<WindowControlling>();
    m_catalog = std::make_unique<WindowCatalogService>(app.accessibility(), app.screens(), windowManager,
                                                       app.service<WindowInteractionTracking>(),
                                                       [settings] { return settings->ignoredWindowSwitcherApps(); });
    m_previews = std::make_unique<WindowPreviewService>(app.windowCapture(), app.scheduler(),
                                                        [windowManager = &windowManager] { return windowManager->primaryScreenMaxY(); });
    // Launches, quits, hides and activations come from the accessibility layer; screen changes,
    // the application's own announcements included, from the application's notifications.
    m_activity = std::make_unique<WindowActivityService>(
        app.scheduler(), QList<WindowActivityService::EventSource>{
                             WindowActivityService::signalSource(&app.accessibility(), &Accessibility::applicationActivated),
                             WindowActivityService::signalSource(&app.accessibility(), &Accessibility::applicationsChanged),
                             WindowActivityService::signalSource(&app.notifications(), &AppNotifications::screenParametersChanged)});
    // The release watch follows the switcher chord's own modifiers, so a Control-Tab chord cycles too.
    ModifierState *modifiers = &app.modifierState();
    m_controller = std::make_unique<WindowSwitcherController>(
        *m_catalog, m_previews.get(), [settings] { return settings->windowPreviewKind(); }, app.scheduler(), app.screens(),
        app.keySymbols(), [settings, modifiers] {
            const KeyChord fallback = AppSettings::defaultShortcuts().value(QStringLiteral("switcher"));
            return WindowSwitcherController::chordModifierIsPressed(*modifiers,
                                                                    settings->shortcuts().value(QStringLiteral("switcher"), fallback));
        });
    AppServices *services = &app;
    m_viewServices = std::make_unique<SwitcherViewServices>(app.settings(), app.state(), *m_catalog,
                                                            SwitcherViewServices::Actions{[services] { services->refreshModules(); }});

    PackageServices &published = app.packageServices();
    published.publish(*m_catalog);
    published.publish(*m_previews);
    published.publish(*m_activity);
    published.publish(*m_controller);
    published.publish<WindowSwitching>(*m_controller);
    published.publish(*m_viewServices);
}

std::vector<std::unique_ptr<TavikModule>> SwitcherPackage::makeModules(AppServices &)
{
    return makeModuleList<WindowSwitcherModule>();
}
