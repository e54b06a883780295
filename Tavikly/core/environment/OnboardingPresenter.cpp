// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingPresenter.h"

#include "AppSettings.h"
#include "MainWindowPresenter.h"

#include "appwindows/WindowRegistry.h"
#include "scheduler/Scheduler.h"

// Fronts the main window while onboarding is incomplete, on request or in a short timed sequence.
// startPresentation() arms the first turn, and each turn rereads the setting before it presents.
OnboardingPresenter::OnboardingPresenter(AppSettings &settings, WindowRegistry &windows, MainWindowPresenting &mainWindow,
                                         Scheduler &scheduler)
    : m_settings(settings)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
    , m_scheduler(scheduler)
{
}

OnboardingPresenter::~OnboardingPresenter()
{
    // The delayed tasks capture this without a guard, so a pending one must not outlive the
    // presenter.
    m_turn.cancel();
}

void OnboardingPresenter::presentIfNeeded(const std::function<void()> &openWindow)
{
    if (m_settings.didCompleteOnboarding())
        return;
    m_windows.activateApplication();
    m_mainWindow.showMainWindow(openWindow ? openWindow : [] {});
}

void OnboardingPresenter::startPresentation()
{
    m_turn = m_scheduler.after(firstPresentationDelay, [this] { presentationTurn(0); });
}

void OnboardingPresenter::presentationTurn(int presentations)
{
    m_turn = Scheduler::Handle();
    if (m_settings.didCompleteOnboarding())
        return;
    presentIfNeeded();
    // The argument counts the turns already done: 0 gives 1 and arms another, 1 gives 2 and ends
    // the sequence.
    if (presentations + 1 >= 2)
        return;
    m_turn = m_scheduler.after(secondPresentationDelay, [this, presentations] { presentationTurn(presentations + 1); });
}
