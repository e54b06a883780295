// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowAction.h"

#include <QObject>

class AppState;
class ModuleRegistry;

/*!
 * \brief The one owner of the application's services and of its application-wide actions.
 *
 * Modules, commands and views reach every service through it. For now it holds the shared
 * state and the module registry; the remaining services join as they are built. Main thread
 * only.
 */
class AppEnvironment : public QObject
{
    Q_OBJECT
public:
    AppEnvironment(AppState &state, ModuleRegistry &moduleRegistry, QObject *parent = nullptr);

    [[nodiscard]] AppState &state() const { return m_state; }
    [[nodiscard]] ModuleRegistry &moduleRegistry() const { return m_moduleRegistry; }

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
};
