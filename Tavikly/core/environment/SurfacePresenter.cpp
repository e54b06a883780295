// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurfacePresenter.h"

#include "AppState.h"
#include "MainWindowPresenter.h"

#include <QPointer>

// Runs the action installed for a surface, and builds the one that brings up the shelf.
void SurfacePresenter::present(AppSurface surface)
{
    const auto handler = m_handlers.constFind(surface);
    // An entry may hold an empty action, and calling an empty std::function throws.
    if (handler != m_handlers.constEnd() && *handler)
        (*handler)();
}

void SurfacePresenter::setHandler(AppSurface surface, Action handler)
{
    m_handlers.insert(surface, std::move(handler));
}

SurfacePresenter::Action SurfacePresenter::shelfHandler(AppState &state, MainWindowPresenting &mainWindow)
{
    // The state goes before the presenter, so a living state means a living presenter.
    return [state = QPointer<AppState>(&state), &mainWindow] {
        if (!state)
            return;
        if (state->selectedSection() != AppSection::shelf)
            state->setSelectedSection(AppSection::shelf);
        // The empty opener makes MainWindowPresenter use its installed one.
        mainWindow.showMainWindow({});
    };
}
