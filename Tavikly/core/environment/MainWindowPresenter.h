// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appwindows/WindowRegistry.h"

#include <QLatin1String>

#include <functional>
#include <memory>

class Scheduler;

//! Brings the single main window forward.
class MainWindowPresenting
{
public:
    virtual ~MainWindowPresenting() = default;
    //! Fronts the main window, calling \a openWindow to open one when there is none.
    virtual void showMainWindow(const std::function<void()> &openWindow) = 0;
};

/*!
 * \brief Brings the one main window to the front, opening it when there is none and closing
 * stray copies.
 *
 * The main window is recognised by its title, "Tavikly", by being able to become the main
 * window, and by not being a panel; the settings window, the notch panel and the switcher are
 * never taken for it. Presenting leaves the selected section alone, so the window opens again
 * on the page it last showed; a caller that wants another page selects it. Main thread only:
 * the window operations do nothing elsewhere.
 */
class MainWindowPresenter final : public MainWindowPresenting
{
public:
    using Action = std::function<void()>;
    using WindowFinder = std::function<AppWindowPtr()>;

    static constexpr QLatin1String mainWindowTitle{"Tavikly"};

    /*!
     * Over \a windows, with follow-up work on \a scheduler. Without \a existingDashboardWindow,
     * the main window found is the first of applicationMainWindows().
     */
    MainWindowPresenter(WindowRegistry &windows, Scheduler &scheduler, Action prepareDashboard = {},
                        WindowFinder existingDashboardWindow = {});
    ~MainWindowPresenter() override;
    MainWindowPresenter(const MainWindowPresenter &) = delete;
    MainWindowPresenter &operator=(const MainWindowPresenter &) = delete;

    /*!
     * Installs the application's way to open the main window, used whenever a caller gives none:
     * on this desktop, to activate the application is to show its main window, so a command or a
     * link that selects a page finds the window even when it was closed or let go of.
     */
    void setOpenWindow(Action openWindow) { m_openWindow = std::move(openWindow); }

    //! Installs an action run before the main window is shown; the application installs none.
    void setPrepareDashboard(Action prepareDashboard) { m_prepareDashboard = std::move(prepareDashboard); }
    [[nodiscard]] const Action &prepareDashboard() const { return m_prepareDashboard; }

    //! The main window the presenter keeps, as its window finder reports it; null when none.
    [[nodiscard]] AppWindowPtr existingDashboardWindow() const { return m_existingDashboardWindow(); }

    //! The application's main windows in the application's window order; none off the main thread.
    [[nodiscard]] QList<AppWindowPtr> applicationMainWindows() const;

    /*!
     * \brief Keeps one main window and closes the others; returns the one kept.
     *
     * The window kept is \a keep when given; otherwise the first main window that is key, else
     * the first that is main, else the first. Returns \a keep untouched off the main thread or
     * when there is no main window.
     */
    AppWindowPtr closeDuplicateWindows(const AppWindowPtr &keep = {}) const;

    //! On a later turn of the main loop: activates the application and fronts the main window,
    //! its duplicates closed, so a window opened in the current event is found once it exists.
    void focusExistingWindow();

    /*!
     * \brief The whole presentation: the preparation hook when one is installed, activation, the existing main window
     * (duplicates closed) made key and fronted, or else \a openWindow called (the installed one
     * when \a openWindow is empty); then, in every case, focusExistingWindow().
     */
    void showMainWindow(const Action &openWindow) override;

private:
    void focusNow();

    WindowRegistry &m_windows;
    Scheduler &m_scheduler;
    Action m_prepareDashboard;
    Action m_openWindow;
    WindowFinder m_existingDashboardWindow;
    // Follow-up tasks check this, so a presenter that is gone is never called.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
