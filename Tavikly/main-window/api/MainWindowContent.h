// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

//! What the main window's content shows, for the start to read ahead what it will.
namespace MainWindowContent
{
//! The page's file, beside the content's: setup until it is complete, then the navigation.
[[nodiscard]] inline QString pageFile(bool onboardingComplete)
{
    return onboardingComplete ? QStringLiteral("MainNavigationView.qml") : QStringLiteral("OnboardingView.qml");
}
} // namespace MainWindowContent
