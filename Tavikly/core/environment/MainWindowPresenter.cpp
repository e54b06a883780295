// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowPresenter.h"

#include "scheduler/Scheduler.h"

// Finds the main window, closes its duplicates and makes the one kept key, or calls an opener when
// there is none. showMainWindow() does this at once and then posts focusExistingWindow(), which
// posts focusNow() in turn, so a newly opened window is looked for again two posts later.
MainWindowPresenter::MainWindowPresenter(WindowRegistry &windows, Scheduler &scheduler, Action prepareDashboard,
                                         WindowFinder existingDashboardWindow)
    : m_windows(windows)
    , m_scheduler(scheduler)
    , m_prepareDashboard(std::move(prepareDashboard))
    , m_existingDashboardWindow(std::move(existingDashboardWindow))
{
    if (!m_existingDashboardWindow) {
        // Capturing this is sound because the presenter cannot be copied and the finder is its own
        // member.
        m_existingDashboardWindow = [this]() -> AppWindowPtr {
            const QList<AppWindowPtr> windows = applicationMainWindows();
            return windows.isEmpty() ? AppWindowPtr() : windows.first();
        };
    }
}

MainWindowPresenter::~MainWindowPresenter()
{
    *m_alive = false;
}

QList<AppWindowPtr> MainWindowPresenter::applicationMainWindows() const
{
    if (!m_windows.isApplicationThread())
        return {};
    QList<AppWindowPtr> result;
    for (const AppWindowPtr &window : m_windows.windows()) {
        if (!window->isPanel() && window->canBecomeMain() && window->title() == mainWindowTitle)
            result.append(window);
    }
    return result;
}

AppWindowPtr MainWindowPresenter::closeDuplicateWindows(const AppWindowPtr &keep) const
{
    if (!m_windows.isApplicationThread())
        return keep;
    const QList<AppWindowPtr> windows = applicationMainWindows();
    if (windows.isEmpty())
        return keep;

    AppWindowPtr kept = keep;
    // Gives the first window that passes the test, or null so that the next fallback runs. With
    // three windows, none key and the second main, the second is kept and the other two are
    // closed.
    const auto firstWhere = [&windows](bool (AppWindow::*test)() const) -> AppWindowPtr {
        for (const AppWindowPtr &window : windows) {
            if (((*window).*test)())
                return window;
        }
        return {};
    };
    if (!kept)
        kept = firstWhere(&AppWindow::isKeyWindow);
    if (!kept)
        kept = firstWhere(&AppWindow::isMainWindow);
    if (!kept)
        kept = windows.first();

    // Iterates over the local list, so closing a window may change the registry without disturbing
    // the loop.
    for (const AppWindowPtr &window : windows) {
        if (window != kept)
            window->close();
    }
    return kept;
}

void MainWindowPresenter::focusExistingWindow()
{
    // One yield first, so a window opened in the current event has appeared.
    m_scheduler.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        // The destructor clears the flag and then releases it, so the task does nothing if the
        // presenter went away first.
        if (const auto living = alive.lock(); living && *living)
            focusNow();
    });
}

void MainWindowPresenter::focusNow()
{
    m_windows.activateApplication();
    if (const AppWindowPtr window = closeDuplicateWindows(m_existingDashboardWindow()))
        window->makeKeyAndOrderFront();
}

void MainWindowPresenter::showMainWindow(const Action &openWindow)
{
    if (m_prepareDashboard)
        m_prepareDashboard();
    m_windows.activateApplication();
    // A null from the finder is not final: closeDuplicateWindows() then picks from
    // applicationMainWindows(), and an opener runs only if that is empty too.
    if (const AppWindowPtr window = closeDuplicateWindows(m_existingDashboardWindow()))
        window->makeKeyAndOrderFront();
    else if (openWindow)
        openWindow();
    else if (m_openWindow)
        m_openWindow();
    m_scheduler.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (const auto living = alive.lock(); living && *living)
            focusExistingWindow();
    });
}
