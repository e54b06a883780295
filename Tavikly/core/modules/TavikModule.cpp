// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikModule.h"

// Supplies the default behaviour of a module, so that a feature overrides only what it offers. The
// defaults do nothing or return an empty list, no value or null, except status(), which reports
// "On" in a positive tone.
void TavikModule::start(AppServices &)
{
}

void TavikModule::stop(AppServices &)
{
}

QList<ModuleHotKey> TavikModule::hotKeys(AppServices &)
{
    return {};
}

// ModuleRegistry::commands() appends this empty list, so such a module adds nothing.
QList<CommandDescriptor> TavikModule::commands(AppServices &)
{
    return {};
}

ModuleStatus TavikModule::status(AppServices &)
{
    return {QStringLiteral("On"), StatusPillTone::positive};
}

// Never calls the function it is given, which fits the fixed default status.
void TavikModule::observe(AppServices &, QObject *, const std::function<void()> &)
{
}

std::optional<QUrl> TavikModule::dashboardAccessory(AppServices &)
{
    return std::nullopt;
}

std::optional<ModulePrimaryAction> TavikModule::primaryAction(AppServices &)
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

QList<ModuleMenuSection> TavikModule::menuSections(AppServices &, const MenuBarActions &)
{
    return {};
}

std::optional<QUrl> TavikModule::menuPanel(const QString &, AppServices &, const MenuBarActions &)
{
    return std::nullopt;
}

QObject *TavikModule::viewServices(AppServices &)
{
    return nullptr;
}
