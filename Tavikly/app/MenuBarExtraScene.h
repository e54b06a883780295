// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SceneWindow.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <memory>

class AppEnvironment;
class OpenWindowAction;
class QMenu;
class QQmlEngine;
class QQuickWindow;
class QSystemTrayIcon;

/*!
 * \brief The menu-bar extra: a tray icon titled "Tavikly" with the symbol "circle.grid.cross",
 * whose click opens a frameless panel (role "panel") showing MenuBarContentView.
 *
 * The panel opens by the icon (or under the pointer when the tray does not say where the icon
 * is), stays inside the screen, and closes on a second click or when it loses the focus. The
 * icon's menu holds what the other desktop's application menu gives: the settings window and
 * quitting. Without a tray host the application says so once in its log and stays reachable
 * through its main window; an icon shown then appears when a tray host starts. The menu is made
 * when there is a tray to show it in, else at the icon's first context click (an X tray that
 * started later): without a tray, nothing of Qt Widgets is made at rest. Main thread only.
 */
class MenuBarExtraScene : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1String title{"Tavikly"};
    //! A click on the icon within this time after the panel closed by losing the focus closes it
    //! for good rather than opening it again (the click itself took the focus away).
    static constexpr int reopenGuardMs = 300;

    MenuBarExtraScene(QQmlEngine &engine, AppEnvironment &environment, OpenWindowAction &openWindow, QObject *parent = nullptr);
    ~MenuBarExtraScene() override;

    //! Shows the icon; false when no tray host runs now (logged once).
    bool install();
    //! Opens the panel by \a anchor (global coordinates of the icon or the pointer), or closes it when open.
    void togglePanel(QPoint anchor);
    //! The panel once made, else null.
    [[nodiscard]] QQuickWindow *panel() const { return m_panel.get(); }
    [[nodiscard]] QSystemTrayIcon &trayIcon() const { return *m_trayIcon; }

    //! The symbol drawn in the colours of the engine's appearance, at the tray's usual sizes.
    [[nodiscard]] QIcon symbolIcon() const;

private:
    void makeMenu();
    bool makePanel();
    //! Sizes the panel to the screen at \a anchor (MenuBarPanelSize::height) and places it there.
    void placePanel(QPoint anchor);

    QQmlEngine &m_engine;
    AppEnvironment &m_environment;
    OpenWindowAction &m_openWindow;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<QMenu> m_menu;
    SceneWindow::Window m_panel;
    qint64 m_panelClosedAt = -1;
    bool m_panelHadFocus = false;
};
