// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingPresenter.h"

#include "AppSettings.h"
#include "MainWindowPresenter.h"

#include "scheduler/Scheduler.h"
#include "windows/WindowRegistry.h"

OnboardingPresenter::OnboardingPresenter(AppSettings &settings, WindowRegistry &windows, MainWindowPresenting &mainWindow,
                                         Scheduler &scheduler)
    : m_settings(settings)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
    , m_scheduler(scheduler)
{
}

OnboardingPresenter::~OnboardingPresenter() = default;

void OnboardingPresenter::presentIfNeeded(const std::function<void()> &openWindow)
{
    if (m_settings.didCompleteOnboarding())
        return;
    m_windows.activateApplication();
    m_mainWindow.showMainWindow(openWindow ? openWindow : [] {});
}

void OnboardingPresenter::startPresentation()
{
    m_scheduled = true;
    m_scheduler.after(firstPresentationDelay, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired())
            presentationTurn(0);
    });
}

void OnboardingPresenter::presentationTurn(int presentations)
{
    if (m_settings.didCompleteOnboarding()) {
        m_scheduled = false;
        return;
    }
    presentIfNeeded();
    if (presentations + 1 >= 2) {
        m_scheduled = false;
        return;
    }
    m_scheduler.after(secondPresentationDelay, [this, presentations, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired())
            presentationTurn(presentations + 1);
    });
}
