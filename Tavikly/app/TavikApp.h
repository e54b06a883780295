// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainWindowState.h"

#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

class MainWindowScene;
class MenuBarExtraScene;
class OpenWindowAction;
class QQmlEngine;
class SceneEngine;
class SettingsScene;
class TavikAppDelegate;

/*!
 * \brief The application with its three scenes, in this order: the main window, the menu-bar
 * extra and the settings window, all reading the delegate's environment.
 *
 * launch() runs the start: the appearance is applied, the scenes are built and the main window
 * opens. Once the main window has drawn its first frame (or hidden before it, or not drawn within
 * notchGrace), the delegate's launch task is started (it starts the modules), the links the
 * process was started with are handed over after that task, the application's icon is set, the
 * menu-bar extra is installed and the notch is staged, so that none of them delays that frame.
 * Links from later starts arrive through openFromLaterStart(). Closing the last window does not
 * quit. Main thread only.
 */
class TavikApp : public QObject
{
    Q_OBJECT
public:
    //! Over \a delegate's environment; the main window's place is kept in \a mainWindowState.
    explicit TavikApp(TavikAppDelegate &delegate, MainWindowState mainWindowState = MainWindowState(), QObject *parent = nullptr);
    //! In \a engine, made earlier in the start, which may be reading the main window's file ahead.
    TavikApp(TavikAppDelegate &delegate, std::unique_ptr<SceneEngine> engine, MainWindowState mainWindowState = MainWindowState(),
             QObject *parent = nullptr);
    ~TavikApp() override;

    //! The start; false when the main window cannot be made (the QML errors are logged).
    bool launch(const QList<QUrl> &links);

    /*!
     * \brief What a later start of the application asks: its links, handed to the delegate in
     * order, or, when it had none, the main window brought forward.
     */
    void openFromLaterStart(const QList<QUrl> &links);

    /*!
     * \brief The links among \a arguments (the program's own first), in order.
     *
     * Options and the arguments in neither shape are left out; the latter are listed in
     * \a ignored.
     */
    [[nodiscard]] static QList<QUrl> linksFromArguments(const QStringList &arguments, QStringList *ignored = nullptr);

    [[nodiscard]] QQmlEngine &engine() const { return m_engine; }
    [[nodiscard]] OpenWindowAction &openWindow() const { return *m_openWindow; }
    [[nodiscard]] MainWindowScene &mainWindow() const { return *m_mainWindow; }
    //! The menu-bar extra, its tray icon installed: made once the main window has drawn, or when first asked.
    MenuBarExtraScene &menuBarExtra();
    [[nodiscard]] SettingsScene &settings() const { return *m_settings; }

    //! Whether the notch is on its panel: once the main window has drawn its first frame.
    [[nodiscard]] bool isNotchStaged() const { return m_notchStaged; }

    //! How long the rest of the launch waits for the main window's first frame before it goes on anyway.
    static constexpr std::chrono::milliseconds notchGrace{3000};

Q_SIGNALS:
    //! The rest of the launch has run: once, after the main window's first frame.
    void launchFinished();

private:
    void finishLaunchingAfterFirstFrame(const QList<QUrl> &links);
    //! The launch task, then \a links, the menu-bar extra and the notch staged; once.
    void finishLaunching(const QList<QUrl> &links);
    void stageNotch();
    void stopWaitingForTheFirstFrame();

    TavikAppDelegate &m_delegate;
    MainWindowState m_mainWindowState;
    // The engine goes last: the windows it made go before it.
    std::unique_ptr<SceneEngine> m_scenes;
    QQmlEngine &m_engine;
    std::unique_ptr<OpenWindowAction> m_openWindow;
    std::unique_ptr<MainWindowScene> m_mainWindow;
    std::unique_ptr<MenuBarExtraScene> m_menuBarExtra;
    std::unique_ptr<SettingsScene> m_settings;
    //! The notch is on its panel in this engine.
    bool m_notchStaged = false;
    //! The launch task has been started (after the main window's first frame).
    bool m_launchFinished = false;
    //! What the rest of the launch waits for.
    std::vector<QMetaObject::Connection> m_launchWaits;
    Scheduler::Handle m_launchGrace;
};
