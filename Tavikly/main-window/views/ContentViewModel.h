// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "AppearanceController.h"
#include "ConnectionList.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class AppServices;
class OpenWindowAction;
class QWindow;

/*!
 * \brief What the main window's root view does for the application.
 *
 * Each time the view comes on screen (complete, with its environment, and shown): applies the
 * appearance setting, presents onboarding when it is not complete (with the view's open-window
 * action), starts the launch options, and posts one task that refreshes the modules, yields
 * once, asks for the window's minimum size (minimumSizeRequested) and closes every main window
 * but the one the presenter keeps. The scene hides the window rather than destroying it, so
 * this runs again on every show. While it lives: every change of the appearance setting is
 * applied; every permission refresh and every activation of the application renews the
 * permission-refresh token, and an activation also asks for now-playing media. The window's
 * minimum size is 1020 by 680 once onboarding is complete and 760 by 640 before. The posted
 * task and the launch options hold the environment, not the view. Main thread only.
 */
class ContentViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("OpenWindowAction.h")
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(OpenWindowAction *openWindow READ openWindow WRITE setOpenWindow NOTIFY openWindowChanged)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QSizeF minimumSize READ minimumSize NOTIFY minimumSizeChanged)
    //! The file of the page shown: setup's until onboarding is complete, then the navigation.
    Q_PROPERTY(QString page READ page NOTIFY minimumSizeChanged)

public:
    static constexpr QSizeF minimumSizeAfterOnboarding{1020, 680};
    static constexpr QSizeF minimumSizeDuringOnboarding{760, 640};

    explicit ContentViewModel(QObject *parent = nullptr);
    ~ContentViewModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }
    [[nodiscard]] OpenWindowAction *openWindow() const { return m_openWindow; }
    void setOpenWindow(OpenWindowAction *openWindow);
    //! The root view; from then on `shown` follows whether its window is visible.
    [[nodiscard]] QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    //! Whether the view is on screen (its window shown); true until a view says otherwise.
    [[nodiscard]] bool isShown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] QSizeF minimumSize() const;
    [[nodiscard]] QString page() const;

    //! The activation work: a fresh permission-refresh token, then now-playing media if set up and running.
    void applicationBecameActive();

    //! The appearance applied on appearing and on every change of its setting; by default the
    //! one installed on the model's engine (DesignContext).
    void setAppearance(AppearanceController *appearance) { m_appearance = appearance; }

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void environmentChanged();
    void openWindowChanged();
    void viewChanged();
    void shownChanged();
    void minimumSizeChanged();
    //! The window should take the minimum size now (the view's WindowSizeLimiter applies it).
    void minimumSizeRequested();

private:
    [[nodiscard]] bool isOnboardingComplete() const;
    void watch();
    void appearIfReady();
    void applyAppearance();
    void followWindow(QWindow *window);

    AppServicesReference m_environment;
    QPointer<AppearanceController> m_appearance;
    QPointer<OpenWindowAction> m_openWindow;
    ConnectionList m_connections;
    QPointer<QQuickItem> m_view;
    QMetaObject::Connection m_viewWindowConnection;
    QMetaObject::Connection m_windowVisibleConnection;
    bool m_complete = false;
    bool m_shown = true;
    bool m_appeared = false;
};
