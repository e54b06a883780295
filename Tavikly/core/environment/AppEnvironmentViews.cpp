// SPDX-License-Identifier: GPL-3.0-or-later
// What the environment hands the modules' views: one services object per kind of view.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "PermissionService.h"
#include "WindowViewServices.h"

#include <QPointer>

// Builds the permission access first and the window view services second, since the services are
// constructed from it. The views' requests come back through two callbacks, to
// performWindowAction() and refreshModules().
void AppEnvironment::makeViewServices()
{
    PermissionService *permissions = m_permissions.get();
    m_windowPermissionAccess = std::make_unique<PermissionServiceAccess>(*permissions, [permissions] { permissions->revealRunningApp(); });
    // Becomes null when the environment is destroyed, so a callback that runs later does nothing
    // and touches no dead object.
    QPointer<AppEnvironment> self(this);
    m_windowViewServices = std::make_unique<WindowViewServices>(
        *m_settings, *m_state, *m_windowPermissionAccess, *m_scheduler,
        WindowViewServices::Actions{[self](WindowAction action) {
                                        if (self)
                                            self->performWindowAction(action);
                                    },
                                    [self] {
                                        if (self)
                                            self->refreshModules();
                                    }});
}
