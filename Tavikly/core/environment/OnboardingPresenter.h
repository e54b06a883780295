// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class AppSettings;
class MainWindowPresenting;
class Scheduler;
class WindowRegistry;

/*!
 * \brief Brings setup forward until it is done: the main window, which shows setup while
 * onboarding is incomplete, is fronted on request and twice after start (0.4 s, then 0.9 s
 * later), so that it is not lost behind the windows of a session that was still starting.
 * Main thread only.
 */
class OnboardingPresenter
{
public:
    static constexpr std::chrono::milliseconds firstPresentationDelay{400};
    static constexpr std::chrono::milliseconds secondPresentationDelay{900};

    OnboardingPresenter(AppSettings &settings, WindowRegistry &windows, MainWindowPresenting &mainWindow, Scheduler &scheduler);
    ~OnboardingPresenter();

    //! Fronts the main window unless onboarding is complete, calling \a openWindow to open one when there is none.
    void presentIfNeeded(const std::function<void()> &openWindow = {});
    //! The presentations after start; they stop as soon as onboarding is complete.
    void startPresentation();
    //! Whether a presentation after start is waiting for its turn.
    [[nodiscard]] bool isScheduled() const { return m_scheduled; }

private:
    void presentationTurn(int presentations);

    AppSettings &m_settings;
    WindowRegistry &m_windows;
    MainWindowPresenting &m_mainWindow;
    Scheduler &m_scheduler;
    bool m_scheduled = false;
    //! Lets a scheduled turn know the presenter is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
