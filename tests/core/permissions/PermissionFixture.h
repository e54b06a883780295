// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeInstallIdentity.h"
#include "FakePermissionSystem.h"
#include "InstallFingerprint.h"
#include "ManualScheduler.h"
#include "PermissionService.h"

#include "defaults/MemoryDefaults.h"

#include <memory>

//! A permission service over scripted system calls, memory defaults and a manual clock.
struct PermissionFixture {
    MemoryDefaults defaults;
    ManualScheduler scheduler;
    FakePermissionSystem system;
    FakeInstallIdentity identity;
    std::unique_ptr<PermissionService> service = std::make_unique<PermissionService>(defaults, scheduler, system.calls(), identity);

    //! A new service over the system as the test has set it up now (calls() is read once).
    void remake() { service = std::make_unique<PermissionService>(defaults, scheduler, system.calls(), identity); }

    //! A mark as a request of this install leaves it.
    void markCurrent(PermissionKind kind)
    {
        defaults.setString(InstallFingerprint::storageKey, InstallFingerprint::current(identity));
        defaults.setBoolean(InstallFingerprint::requestMarkKey(kind), true);
    }
    [[nodiscard]] bool hasMark(PermissionKind kind) const { return defaults.contains(InstallFingerprint::requestMarkKey(kind)); }
};
