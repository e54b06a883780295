// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

//! What the application does while its environment is made, on the main thread.
struct EnvironmentStart {
    /*!
     * Called between the steps: after each backend of the system and after each stage of the
     * services. The application lets its QML loader thread read on there (it waits for the main
     * thread at every module it imports).
     */
    std::function<void()> betweenSteps;
    //! Called once the settings and the start-up options have decided whether onboarding is
    //! complete (which names the main window's first page), with that answer.
    std::function<void(bool onboardingComplete)> onboardingDecided;
};
