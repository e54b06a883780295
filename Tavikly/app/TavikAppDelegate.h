// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class AppEnvironment;
class AppearanceController;
class DesktopAppearance;
class QQmlEngine;
class RelativeTimeClock;
class UserDefaults;

/*!
 * \brief The application delegate: makes the one environment and answers the application's
 * launch and link events.
 *
 * It is made before any scene and lives as long as the process; so does the environment it
 * makes. It also holds what the views resolve against: the appearance controller, the clock of
 * their relative times and the keyboard their shortcut recorders name keys by; it installs them
 * on every engine the application makes and hands the appearance to the views that draw
 * without QML.
 * Main thread only.
 */
class TavikAppDelegate : public QObject
{
    Q_OBJECT
public:
    //! The application's: the environment over the user's defaults file and the real desktop,
    //! its object store on disk, its own hot keys and gestures; its modules start with the launch
    //! task (applicationDidFinishLaunching()).
    explicit TavikAppDelegate(QObject *parent = nullptr);
    /*!
     * Over an environment already made and the desktop's appearance \a desktop (tests).
     * \a defaults, when given, is kept alive as long as the delegate.
     */
    TavikAppDelegate(std::unique_ptr<AppEnvironment> environment, std::unique_ptr<DesktopAppearance> desktop,
                     std::unique_ptr<UserDefaults> defaults = {}, QObject *parent = nullptr);
    ~TavikAppDelegate() override;

    [[nodiscard]] AppEnvironment &environment() const { return *m_environment; }
    [[nodiscard]] AppearanceController &appearance() const { return *m_appearance; }
    //! The desktop's own appearance: its colour scheme and whether it animates.
    [[nodiscard]] DesktopAppearance &desktop() const { return *m_desktop; }
    [[nodiscard]] RelativeTimeClock &clock() const { return *m_clock; }
    //! Installs the appearance, the clock and the key symbols on \a engine, before it loads a view.
    void prepareEngine(QQmlEngine &engine) const;

    //! Applies the appearance setting; under "system" the application follows the desktop.
    void applicationWillFinishLaunching();
    //! Starts one main-thread task: the modules' start (or refresh), then the launch-time update check.
    void applicationDidFinishLaunching();
    //! Hands the links, in the order given, to the environment as one delivery (handleURLs).
    void openURLs(const QList<QUrl> &urls);

private:
    void installAppearance();
    void installViewServices();

    // Declared first: the environment reads and writes the defaults as long as it lives.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<DesktopAppearance> m_desktop;
    std::unique_ptr<AppearanceController> m_appearance;
    std::unique_ptr<AppEnvironment> m_environment;
    // After the environment, whose scheduler it runs on.
    std::unique_ptr<RelativeTimeClock> m_clock;
};
