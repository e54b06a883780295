// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SceneWindow.h"

#include <QObject>
#include <QSize>

#include <memory>

class AppEnvironment;
class QQmlEngine;
class QQuickWindow;

/*!
 * \brief The settings scene: one window (role "settings") of a fixed 720 by 680, showing
 * TavikSettingsView.
 *
 * It installs itself as the settings presenter's way to show the settings window. The window
 * is made when it is shown and there is none, centred on the screen holding the pointer; closing
 * it hides it, and it opens again as it was, where it was while that lies wholly on a screen
 * (ScreenPlacement). Closed for SceneWindow::keptWhileClosed, it is let go of. Main thread only.
 */
class SettingsScene : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize contentSize{720, 680};

    SettingsScene(QQmlEngine &engine, AppEnvironment &environment, QObject *parent = nullptr);
    ~SettingsScene() override;

    //! Shows the settings window in front, making it first; false when it cannot be made.
    bool show();
    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }

private:
    QQmlEngine &m_engine;
    AppEnvironment &m_environment;
    SceneWindow::Window m_window;
    //! After the window, so it goes first.
    SceneWindow::ClosedRelease m_release;
};
