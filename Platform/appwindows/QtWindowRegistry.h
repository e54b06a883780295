// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appwindows/WindowRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWindow;

/*!
 * \brief The registry over Qt's top-level windows.
 *
 * A window's role is the dynamic property "tavikRole" ("main", "settings" or "panel"). A
 * panel is a window with the role "panel" or of a pop-up, tool, tool-tip, splash or drawer
 * type. A window can become main when it is no panel, is an ordinary window or dialog, has a
 * frame and takes the focus. The key window is Qt's focus window; the main window is the last
 * focus window that could become main, while it stays visible. Activating the application
 * raises the main window (else the first visible window that could become main) and asks the
 * window manager to activate it; there is no application-wide activation on X11.
 */
class QtWindowRegistry final : public QObject, public WindowRegistry
{
    Q_OBJECT
public:
    static constexpr const char *roleProperty = "tavikRole";

    explicit QtWindowRegistry(QObject *parent = nullptr);
    ~QtWindowRegistry() override;

    [[nodiscard]] bool isApplicationThread() const override;
    [[nodiscard]] QList<AppWindowPtr> windows() const override;
    void activateApplication() override;

    //! Shows \a window (restored when minimised), raises it and asks for the focus.
    static void front(QWindow *window);

    //! The handle of \a window; for tests that hold Qt windows.
    [[nodiscard]] AppWindowPtr handle(QWindow *window) const;

    struct Shared {
        QPointer<QWindow> mainWindow;
    };

private:
    void focusWindowChanged(QWindow *window);

    std::shared_ptr<Shared> m_shared;
    struct Entry {
        QPointer<QWindow> window;
        AppWindowPtr handle;
    };
    mutable QHash<QWindow *, Entry> m_handles;
};
