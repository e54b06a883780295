// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsPresenter.h"

#include "AppState.h"
#include "MainWindowPresenter.h"
#include "appwindows/WindowRegistry.h"

// Opens settings through whichever opener is installed. openSettingsWindow() tries the
// application's own window action first and falls back to the main window.
SettingsPresenter::SettingsPresenter(WindowRegistry &windows, Action customOpen)
    : m_windows(windows)
    , m_customOpen(std::move(customOpen))
{
}

bool SettingsPresenter::open() const
{
    if (!m_customOpen)
        return false;
    m_customOpen();
    return true;
}

void SettingsPresenter::openSettingsWindow(AppState &state)
{
    m_windows.activateApplication();
    // Returns before the section is touched, so the main window keeps its page when a separate
    // settings window was shown.
    if (m_showSettingsWindow && m_showSettingsWindow())
        return;
    if (state.selectedSection() != AppSection::settings)
        state.setSelectedSection(AppSection::settings);
    for (const AppWindowPtr &window : m_windows.windows()) {
        if (window->title() == MainWindowPresenter::mainWindowTitle) {
            window->makeKeyAndOrderFront();
            return;
        }
    }
}
