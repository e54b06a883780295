// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurfacePresenter.h"

#include "AppState.h"
#include "appwindows/WindowRegistry.h"

#include <QPointer>

void SurfacePresenter::present(AppSurface surface)
{
    const auto handler = m_handlers.constFind(surface);
    if (handler != m_handlers.constEnd() && *handler)
        (*handler)();
}

void SurfacePresenter::setHandler(AppSurface surface, Action handler)
{
    m_handlers.insert(surface, std::move(handler));
}

SurfacePresenter::Action SurfacePresenter::shelfHandler(AppState &state, WindowRegistry &windows)
{
    // The state goes before the windows, so a living state means living windows.
    return [state = QPointer<AppState>(&state), &windows] {
        if (!state)
            return;
        if (state->selectedSection() != AppSection::shelf)
            state->setSelectedSection(AppSection::shelf);
        windows.activateApplication();
    };
}
