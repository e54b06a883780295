// SPDX-License-Identifier: GPL-3.0-or-later
// What the environment hands the modules' views: one services object per kind of view.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "PermissionAccess.h"
#include "WindowViewServices.h"

#include <QPointer>

// Chooses the permission access for the views, then builds the window views' services around it.
// Settings, state and scheduler are dereferenced here, so they must exist before this runs.
void AppEnvironment::makeViewServices()
{
    m_permissionAccess = m_system.permissionAccess;
    // An access supplied by m_system wins. Otherwise one is made and owned here, and
    // m_permissionAccess only points at it.
    if (!m_permissionAccess) {
        PermissionService *permissions = m_permissions.get();
        m_ownedPermissionAccess = std::make_unique<PermissionServiceAccess>(*permissions, [permissions] { permissions->revealRunningApp(); });
        m_permissionAccess = m_ownedPermissionAccess.get();
    }
    // The guarded pointer turns null once the environment is destroyed, so a late action does
    // nothing.
    QPointer<AppEnvironment> self(this);
    m_windowViewServices = std::make_unique<WindowViewServices>(
        *m_settings, *m_state, *m_permissionAccess, *m_scheduler,
        WindowViewServices::Actions{[self](WindowAction action) {
                                        if (self)
                                            self->performWindowAction(action);
                                    },
                                    [self] {
                                        if (self)
                                            self->refreshModules();
                                    }});
}
