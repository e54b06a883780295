// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <memory>

/*!
 * \brief One top-level window of this application, as the presenters see it.
 *
 * Two handles are the same window exactly when they are the same object: a registry hands
 * out one handle per window for as long as the window lives.
 */
class AppWindow
{
public:
    virtual ~AppWindow() = default;

    [[nodiscard]] virtual QString title() const = 0;
    //! A floating auxiliary window: the notch panel, the switcher, pop-ups and tool windows.
    [[nodiscard]] virtual bool isPanel() const = 0;
    //! Whether the window can be the application's main window: an ordinary framed window.
    [[nodiscard]] virtual bool canBecomeMain() const = 0;
    //! Whether the window has the keyboard focus.
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    //! Whether the window is the application's main window: the framed window the user worked
    //! in last, which stays main while a panel has the focus.
    [[nodiscard]] virtual bool isMainWindow() const = 0;
    virtual void close() = 0;
    //! Shows the window (restored when minimised), raises it and asks for the focus.
    virtual void makeKeyAndOrderFront() = 0;
};

using AppWindowPtr = std::shared_ptr<AppWindow>;

/*!
 * \brief The application's own top-level windows and its activation.
 *
 * Implementations: QtWindowRegistry over Qt's top-level windows, FakeWindowRegistry in the
 * tests.
 */
class WindowRegistry
{
public:
    virtual ~WindowRegistry() = default;

    //! True on the main thread of a running GUI application; window work happens only there.
    [[nodiscard]] virtual bool isApplicationThread() const = 0;
    //! The application's windows in the application's window order (the order they were made).
    [[nodiscard]] virtual QList<AppWindowPtr> windows() const = 0;
    //! Brings the application forward, whatever application is active now.
    virtual void activateApplication() = 0;
};
