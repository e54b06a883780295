// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikModule.h"

void TavikModule::start(AppEnvironment &)
{
}

void TavikModule::stop(AppEnvironment &)
{
}

QList<ModuleHotKey> TavikModule::hotKeys(AppEnvironment &)
{
    return {};
}

QList<CommandDescriptor> TavikModule::commands(AppEnvironment &)
{
    return {};
}

ModuleStatus TavikModule::status(AppEnvironment &)
{
    return {QStringLiteral("On"), StatusPillTone::positive};
}

std::optional<QUrl> TavikModule::dashboardAccessory(AppEnvironment &)
{
    return std::nullopt;
}

std::optional<ModulePrimaryAction> TavikModule::primaryAction(AppEnvironment &)
{
    return std::nullopt;
}

std::optional<QUrl> TavikModule::pageView() const
{
    return std::nullopt;
}

std::optional<QUrl> TavikModule::settingsView() const
{
    return std::nullopt;
}

QList<ModuleMenuSection> TavikModule::menuSections(AppEnvironment &, const MenuBarActions &)
{
    return {};
}

std::optional<QUrl> TavikModule::menuPanel(const QString &, AppEnvironment &, const MenuBarActions &)
{
    return std::nullopt;
}

QObject *TavikModule::viewServices(AppEnvironment &)
{
    return nullptr;
}
