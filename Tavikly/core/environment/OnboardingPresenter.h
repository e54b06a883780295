// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <chrono>
#include <functional>

class AppSettings;
class MainWindowPresenting;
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
    [[nodiscard]] bool isScheduled() const { return m_turn.isPending(); }

private:
    void presentationTurn(int presentations);

    AppSettings &m_settings;
    WindowRegistry &m_windows;
    MainWindowPresenting &m_mainWindow;
    Scheduler &m_scheduler;
    //! The next presentation after start, cancelled with the presenter.
    Scheduler::Handle m_turn;
};
