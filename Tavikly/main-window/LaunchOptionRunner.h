// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"
#include "LaunchOptions.h"

#include <chrono>
#include <functional>

class AppServices;
class Scheduler;

/*!
 * \brief Carries out the main window's launch options on the Scheduler.
 *
 * Without any option nothing happens and nothing is scheduled. Otherwise, after the fronting
 * delay: the main window is fronted, the application activated again and the chosen section
 * selected (written only when it differs from the current one); with "--show-switcher", the
 * switcher delay later the switcher panel opens in its static form. The scheduled work holds
 * copies of the outlets, not the runner, so it goes on after the runner (or the view that made
 * it) is gone. Main thread only.
 */
class LaunchOptionRunner
{
public:
    static constexpr std::chrono::milliseconds defaultFrontingDelay{500};
    static constexpr std::chrono::milliseconds defaultSwitcherDelay{800};

    struct Outlets {
        //! The main-window presentation: the existing main window fronted, or one opened.
        std::function<void()> frontMainWindow;
        std::function<void()> activateApplication;
        std::function<AppSection()> selectedSection;
        std::function<void(AppSection)> selectSection;
        std::function<void()> showSwitcher;
    };

    /*!
     * \brief The outlets of \a environment: its main-window presenter with \a openMainWindow as
     * the way to open a window, its window registry, its state and its switcher controller.
     *
     * They hold the environment weakly and do nothing once it is gone.
     */
    [[nodiscard]] static Outlets outlets(AppServices &environment, std::function<void()> openMainWindow);

    LaunchOptionRunner(Scheduler &scheduler, Outlets outlets, std::chrono::milliseconds frontingDelay = defaultFrontingDelay,
                       std::chrono::milliseconds switcherDelay = defaultSwitcherDelay);

    //! Starts the work for \a options; returns at once.
    void run(const LaunchOptions &options) const;

private:
    Scheduler &m_scheduler;
    Outlets m_outlets;
    std::chrono::milliseconds m_frontingDelay;
    std::chrono::milliseconds m_switcherDelay;
};
