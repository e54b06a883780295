// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class AppState;
class WindowRegistry;

/*!
 * \brief Opens the settings window.
 *
 * Views call open(), which runs the opener the environment installs (customOpen); without one
 * they open nothing. The environment's opener is openSettingsWindow(). Main thread only.
 */
class SettingsPresenter
{
public:
    using Action = std::function<void()>;
    //! Shows the settings window; false when there is none to show.
    using SettingsWindowAction = std::function<bool()>;

    explicit SettingsPresenter(WindowRegistry &windows, Action customOpen = {});

    void setCustomOpen(Action customOpen) { m_customOpen = std::move(customOpen); }
    [[nodiscard]] const Action &customOpen() const { return m_customOpen; }

    //! Runs the installed opener; false, opening nothing, when none is installed.
    bool open() const;

    //! Installs the application's own action that shows its settings window.
    void setShowSettingsWindow(SettingsWindowAction action) { m_showSettingsWindow = std::move(action); }

    /*!
     * \brief The environment's opener: the settings window, or else the main window's settings.
     *
     * Activates the application and runs the application's settings-window action. When there
     * is none or it shows nothing, selects the settings section (unless selected) and fronts the
     * first window titled "Tavikly", if there is one.
     */
    void openSettingsWindow(AppState &state);

private:
    WindowRegistry &m_windows;
    Action m_customOpen;
    SettingsWindowAction m_showSettingsWindow;
};
