// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../ScriptedWindowManager.h"
#include "AppState.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "WorkspaceService.h"
#include "WorkspaceViewServices.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

/*!
 * \brief The services the workspace views take, made as the workspaces package makes them: the
 * workspace service on an in-memory store, over a scripted window manager and desktop, with a
 * real state on a manual scheduler.
 */
struct WorkspaceViewsFixture {
    ManualScheduler scheduler;
    AppState state{scheduler};
    FakeSystemWorkspace desktop;
    ScriptedWindowManager windowManager;
    //! Whether the desktop's windows can be read, as accessibility trust decides in the application.
    bool windowsReadable = true;
    WorkspaceService workspaces{std::make_unique<ModelContext>(packageStore<WorkspacesPackage>(true)), windowManager, desktop, scheduler,
                                [this] { return windowsReadable; }};
    WorkspaceViewServices services{workspaces, state, desktop};

    WorkspaceViewsFixture() { workspaces.reload(); }

    //! The banner on screen as style and text, or "" when none.
    [[nodiscard]] QString bannerText() const
    {
        const std::optional<AppBanner> &banner = state.banner();
        return banner ? banner->styleName() + QStringLiteral(": ") + banner->message : QString();
    }
};
