// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"
#include "PermissionKind.h"
#include "PermissionService.h"
#include "PermissionState.h"
#include "WindowAction.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppSettings;
class AppState;
class Scheduler;

/*!
 * \brief What the window-management views ask of the permission service.
 *
 * The views hold no permission service of their own; they read and request through this, so
 * tests can answer with any state at any time. Completions may come later or at once.
 */
class WindowPermissionAccess : public QObject
{
    Q_OBJECT
public:
    using StateCompletion = std::function<void(PermissionState)>;
    using RequestCompletion = std::function<void(PermissionRequestResult)>;

    using QObject::QObject;

    virtual void state(PermissionKind kind, StateCompletion done) = 0;
    [[nodiscard]] virtual PermissionState inputMonitoringState() = 0;
    [[nodiscard]] virtual bool canPrompt(PermissionKind kind) = 0;
    //! Asks for \a kind and answers with the state, a sentence for the user and its style.
    virtual void request(PermissionKind kind, RequestCompletion done) = 0;
    //! Prompts, or opens the permission's help when prompting no longer helps.
    virtual void requestSystemAccess(PermissionKind kind, StateCompletion done) = 0;
    virtual void openSystemSettings(PermissionKind kind) = 0;
    //! Shows the running application's install folder in the file manager.
    virtual void revealRunningApp() = 0;
    [[nodiscard]] virtual QString runningBuildSummary() = 0;

Q_SIGNALS:
    //! The state of \a kind may have changed; views showing it read it again.
    void permissionRefreshRequested(PermissionKind kind);
};

//! The permission access of the application: the shared permission service.
class PermissionServiceAccess final : public WindowPermissionAccess
{
    Q_OBJECT
public:
    //! \a revealRunningApp shows the install folder; empty does nothing.
    PermissionServiceAccess(PermissionService &service, std::function<void()> revealRunningApp, QObject *parent = nullptr);

    void state(PermissionKind kind, StateCompletion done) override;
    [[nodiscard]] PermissionState inputMonitoringState() override;
    [[nodiscard]] bool canPrompt(PermissionKind kind) override;
    void request(PermissionKind kind, RequestCompletion done) override;
    void requestSystemAccess(PermissionKind kind, StateCompletion done) override;
    void openSystemSettings(PermissionKind kind) override;
    void revealRunningApp() override;
    [[nodiscard]] QString runningBuildSummary() override;

private:
    PermissionService &m_service;
    std::function<void()> m_revealRunningApp;
};

/*!
 * \brief Everything the window-management views read and call, handed to them as one object.
 *
 * The environment makes one and gives it to each view as its `services` property; the views'
 * models take it from there. All references must outlive it. Main thread only.
 */
class WindowViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the environment")

public:
    struct Actions {
        //! Queues a window action, as its hot key would.
        std::function<void(WindowAction)> performWindowAction;
        //! Recomputes and restarts the running modules.
        std::function<void()> refreshModules;
    };

    WindowViewServices(AppSettings &settings, AppState &state, WindowPermissionAccess &permissions, Scheduler &scheduler,
                       Actions actions, QObject *parent = nullptr);

    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] AppState &state() const { return m_state; }
    [[nodiscard]] WindowPermissionAccess &permissions() const { return m_permissions; }
    [[nodiscard]] Scheduler &scheduler() const { return m_scheduler; }

    void performWindowAction(WindowAction action) const;
    //! For QML; a name that is no action does nothing.
    Q_INVOKABLE void performWindowAction(const QString &action) const;
    void refreshModules() const;

private:
    AppSettings &m_settings;
    AppState &m_state;
    WindowPermissionAccess &m_permissions;
    Scheduler &m_scheduler;
    Actions m_actions;
};

/*!
 * \brief The text of an action's shortcuts: its stored chord, and " or " with the fixed alternate
 * chord when the action has one.
 *
 * \a missing when no chord is stored under the action's raw value; the alternate alone never shows.
 */
[[nodiscard]] QString windowShortcutText(WindowAction action, const QMap<QString, KeyChord> &shortcuts,
                                         const QString &missing);
