// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "TToken.h"
#include "TavikNotchController.h"

namespace
{
// The name is joined as Latin-1 to a fixed resource folder, so a caller passes just the bare file
// name of a view in the notch's views folder.
QUrl viewURL(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Notch/views/") + QLatin1String(file));
}

// The returned function can be kept and called at any later time: it captures a weak handle in
// place of the reference, and tests it at each call. Capturing the reference itself would leave a
// kept hot key or menu action dangling once the environment is gone.
std::function<void()> showNotch(AppServices &environment)
{
    return [environment = WeakAppServices(environment)] {
        if (environment)
            environment->showNotch();
    };
}
} // namespace

// The descriptor is built at the first call and lives until the program ends.
// NotchPackage::moduleDescriptors() hands out its address, so it must stay one static object and
// never become a temporary.
const ModuleDescriptor &NotchModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("vesk"),
        QStringLiteral("Tavikly Notch"),
        QStringLiteral("Open a compact notch-shaped bar for Tavikly actions, shelf items, and window controls."),
        QStringLiteral("Utilities live in the notch"),
        QStringLiteral("capsule.tophalf.filled"),
        &THue::graphite(),
        {},
        std::nullopt,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

// Both settings are read once, at the call. Finished onboarding with an on-demand notch ends in
// hide(), and so does a persistent notch before onboarding is done. Hiding explicitly also clears
// a surface left from an earlier start under other settings.
void NotchModule::start(AppServices &environment)
{
    TavikNotchController &notch = environment.service<TavikNotchController>();
    if (environment.settings().didCompleteOnboarding() && environment.settings().veskPresentationMode() == VeskPresentationMode::persistent)
        notch.startPersistentSurface();
    else
        notch.hide();
}

void NotchModule::stop(AppServices &environment)
{
    environment.service<TavikNotchController>().hide();
}

QList<ModuleHotKey> NotchModule::hotKeys(AppServices &environment)
{
    const QString identifier = QStringLiteral("vesk");
    return {{identifier, {}, ModuleHotKey::singleBinding(identifier, showNotch(environment))}};
}

ModuleStatus NotchModule::status(AppServices &environment)
{
    if (environment.settings().veskPresentationMode() == VeskPresentationMode::persistent)
        return {QStringLiteral("Persistent"), StatusPillTone::positive};
    return {QStringLiteral("On demand"), StatusPillTone::positive};
}

// Only the presentation mode is watched, since status() depends on nothing else. The connection
// ends with `context`, so whatever `changed` captures must live as long as that object.
void NotchModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    QObject::connect(&environment.settings(), &AppSettings::veskPresentationModeChanged, context, changed);
}

std::optional<ModulePrimaryAction> NotchModule::primaryAction(AppServices &environment)
{
    return ModulePrimaryAction{QStringLiteral("Show Notch"), showNotch(environment)};
}

std::optional<QUrl> NotchModule::settingsView() const
{
    return viewURL("NotchSettingsSection.qml");
}

QList<ModuleMenuSection> NotchModule::menuSections(AppServices &, const MenuBarActions &)
{
    return {{QStringLiteral("notch.show"), 11, QStringLiteral("Surfaces"), true, std::nullopt, viewURL("NotchMenuSection.qml")}};
}

QObject *NotchModule::viewServices(AppServices &environment)
{
    return &environment.lifetime();
}
