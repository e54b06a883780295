// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "TToken.h"
#include "TavikNotchController.h"

// Describes the notch as a feature module and switches its surface on and off. start() reads the
// settings each time it runs and either starts the persistent surface or hides the notch; stop()
// hides it. The module keeps no state of its own, as each call fetches the controller from the
// app's services.
const ModuleDescriptor &NotchModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("vesk"),
        QStringLiteral("Tavikly Notch"),
        QStringLiteral("Open a compact notch-aware surface for Tavikly actions, shelf items, and window controls."),
        QStringLiteral("Utilities live in the notch"),
        QStringLiteral("capsule.tophalf.filled"),
        &THue::graphite(),
        {},
        std::nullopt,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

void NotchModule::start(AppServices &environment)
{
    TavikNotchController &notch = environment.service<TavikNotchController>();
    // Hiding otherwise lets a repeated start() take down a surface that changed settings no longer
    // ask for.
    if (environment.settings().didCompleteOnboarding() && environment.settings().veskPresentationMode() == VeskPresentationMode::persistent)
        notch.startPersistentSurface();
    else
        notch.hide();
}

void NotchModule::stop(AppServices &environment)
{
    environment.service<TavikNotchController>().hide();
}
