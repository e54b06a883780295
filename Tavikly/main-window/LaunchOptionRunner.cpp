// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchOptionRunner.h"

#include "AppServices.h"
#include "AppState.h"
#include "MainWindowPresenter.h"

#include "appwindows/WindowRegistry.h"
#include "scheduler/Scheduler.h"

#include <QPointer>

LaunchOptionRunner::Outlets LaunchOptionRunner::outlets(AppServices &environment, std::function<void()> openMainWindow)
{
    const WeakAppServices weak(environment);
    return {
        [weak, openMainWindow = std::move(openMainWindow)] {
            if (weak)
                weak->mainWindowPresenter().showMainWindow(openMainWindow);
        },
        [weak] {
            if (weak)
                weak->windowRegistry().activateApplication();
        },
        [weak] { return weak ? weak->state().selectedSection() : AppSection::dashboard; },
        [weak](AppSection section) {
            if (weak)
                weak->state().setSelectedSection(section);
        },
        [weak] {
            if (weak)
                weak->showStaticSwitcherPanel();
        },
    };
}

LaunchOptionRunner::LaunchOptionRunner(Scheduler &scheduler, Outlets outlets, std::chrono::milliseconds frontingDelay,
                                       std::chrono::milliseconds switcherDelay)
    : m_scheduler(scheduler)
    , m_outlets(std::move(outlets))
    , m_frontingDelay(frontingDelay)
    , m_switcherDelay(switcherDelay)
{
}

void LaunchOptionRunner::run(const LaunchOptions &options) const
{
    if (options.isEmpty())
        return;
    Scheduler *scheduler = &m_scheduler;
    m_scheduler.after(m_frontingDelay, [scheduler, outlets = m_outlets, options, switcherDelay = m_switcherDelay] {
        if (outlets.frontMainWindow)
            outlets.frontMainWindow();
        if (outlets.activateApplication)
            outlets.activateApplication();
        if (const auto section = options.section()) {
            // An unchanged selection is not written again, so its observers see nothing.
            if (outlets.selectSection && (!outlets.selectedSection || outlets.selectedSection() != *section))
                outlets.selectSection(*section);
        }
        if (options.showSwitcher) {
            scheduler->after(switcherDelay, [show = outlets.showSwitcher] {
                if (show)
                    show();
            });
        }
    });
}
