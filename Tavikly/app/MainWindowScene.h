// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainWindowState.h"

#include "scheduler/Scheduler.h"

#include "SceneWindow.h"

#include <QObject>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>

class AppEnvironment;
class OpenWindowAction;
class QQmlEngine;
class QQuickWindow;

/*!
 * \brief The main window scene: one window titled "Tavikly" (role "main") showing ContentView,
 * with the command menu "Tavikly".
 *
 * open() makes the window when there is none and shows it; closing it hides it, so opening it
 * again soon brings back the same window, and one closed for SceneWindow::keptWhileClosed is let
 * go of and made anew on the page the application's state names. Its place is kept only once onboarding is complete:
 * then the place of the last run is restored when the window is made and the place it was
 * closed at when it opens again, and every move, resize or close is kept. Before, the window
 * opens at its default size centred on the screen holding the pointer, and nothing is kept.
 * Either way it opens wholly on one screen: a kept place that no longer lies within one is
 * moved into the screen holding most of it (ScreenPlacement). Main thread only.
 */
class MainWindowScene : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1100, 720};
    //! Moves and resizes come in bursts; the place is written once they have settled.
    static constexpr std::chrono::milliseconds saveDelay{500};

    MainWindowScene(QQmlEngine &engine, AppEnvironment &environment, OpenWindowAction &openWindow,
                    MainWindowState state = MainWindowState(), QObject *parent = nullptr);
    ~MainWindowScene() override;

    //! The window's QML file, under the module's resource folder.
    static inline const QString file = QStringLiteral("MainWindow/views/MainWindow.qml");

    //! Shows the main window, making it first when there is none; false when it cannot be made.
    bool open();
    //! The file of the page the window shows first, for the start to read ahead.
    [[nodiscard]] QString firstPageFile() const;
    //! The window once made, else null.
    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }

private:
    bool make();
    void applyPlace(const MainWindowFrame &place);
    void noteChange();
    void saveNow();
    [[nodiscard]] bool keepsPlace() const;

    QQmlEngine &m_engine;
    AppEnvironment &m_environment;
    OpenWindowAction &m_openWindow;
    MainWindowState m_state;
    SceneWindow::Window m_window;
    //! After the window, so it goes first.
    SceneWindow::ClosedRelease m_release;
    std::optional<MainWindowFrame> m_place;
    //! What the state file holds, as read or last written: a place alike is not written again.
    std::optional<MainWindowFrame> m_kept;
    Scheduler::Handle m_pendingSave;
};
