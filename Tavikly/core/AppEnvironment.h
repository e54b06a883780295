// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowAction.h"

#include <QObject>

class AppSettings;
class AppState;
class ModuleRegistry;
class WindowActionQueue;
class WindowGestureMonitoring;
class WindowInteractionTracker;

/*!
 * \brief The one owner of the application's services and of its application-wide actions.
 *
 * Modules, commands and views reach every service through it. For now it is handed the
 * services that exist (the shared state, the module registry, and those window management
 * needs); it will make them itself, in their start-up order, once every service it owns is
 * built. A service not handed over reads as null. Main thread only.
 */
class AppEnvironment : public QObject
{
    Q_OBJECT
public:
    AppEnvironment(AppState &state, ModuleRegistry &moduleRegistry, QObject *parent = nullptr);

    [[nodiscard]] AppState &state() const { return m_state; }
    [[nodiscard]] ModuleRegistry &moduleRegistry() const { return m_moduleRegistry; }

    //! The services window management works with; none of them is owned here.
    struct WindowManagement {
        AppSettings *settings = nullptr;
        WindowInteractionTracker *tracker = nullptr;
        WindowGestureMonitoring *gestures = nullptr;
        //! Runs window actions; without it, a window action while the module runs is an error.
        WindowActionQueue *actions = nullptr;
    };
    void setWindowManagement(const WindowManagement &services) { m_windowManagement = services; }

    [[nodiscard]] AppSettings *settings() const { return m_windowManagement.settings; }
    [[nodiscard]] WindowInteractionTracker *windowInteractionTracker() const { return m_windowManagement.tracker; }
    [[nodiscard]] WindowGestureMonitoring *windowGestures() const { return m_windowManagement.gestures; }

    /*!
     * \brief Carries out \a action on the focused window, reporting the outcome to the user.
     *
     * While the window-management module is not running, this shows the error that asks the
     * user to switch it on.
     */
    void performWindowAction(WindowAction action);

private:
    AppState &m_state;
    ModuleRegistry &m_moduleRegistry;
    WindowManagement m_windowManagement;
};
