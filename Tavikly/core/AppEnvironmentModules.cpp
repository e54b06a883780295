// SPDX-License-Identifier: GPL-3.0-or-later
// Switching modules on and off, the module refresh and the end of onboarding.
#include "AppEnvironment.h"

void AppEnvironment::setModuleEnabled(const ModuleID &, bool)
{
}

void AppEnvironment::setEnabledModules(const QSet<ModuleID> &)
{
}

void AppEnvironment::refreshModules()
{
}

void AppEnvironment::requestPermissionsForNewModules(const QSet<ModuleID> &)
{
}

void AppEnvironment::completeOnboarding(const QSet<ModuleID> &, bool)
{
}

void AppEnvironment::showVesk()
{
}
