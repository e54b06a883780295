// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionRequirement.h"
#include "PermissionService.h"
#include "PermissionState.h"

#include <QObject>
#include <QString>

#include <functional>

/*!
 * \brief What the views ask of the permission service.
 *
 * Views hold no permission service of their own; they read, request and check through this, so
 * tests can answer any kind with any state at any time and in any order. Completions may come
 * later or at once; a view that can go away before its answer holds itself weakly in it.
 */
class PermissionAccess : public QObject
{
    Q_OBJECT
public:
    using BoolCompletion = std::function<void(bool)>;
    using StateCompletion = std::function<void(PermissionState)>;
    using RequestCompletion = std::function<void(PermissionRequestResult)>;

    using QObject::QObject;

    virtual void state(PermissionKind kind, StateCompletion done) = 0;
    [[nodiscard]] virtual PermissionState calendarState() = 0;
    [[nodiscard]] virtual PermissionState inputMonitoringState() = 0;
    [[nodiscard]] virtual bool canPrompt(PermissionKind kind) = 0;
    [[nodiscard]] virtual bool isAppTranslocated() = 0;
    //! Asks for \a kind and answers with the state, a sentence for the user and its style.
    virtual void request(PermissionKind kind, RequestCompletion done) = 0;
    //! Prompts, or opens the permission's help when prompting no longer helps.
    virtual void requestSystemAccess(PermissionKind kind, StateCompletion done) = 0;
    virtual void openSystemSettings(PermissionKind kind) = 0;
    //! Shows the running application's install folder in the file manager.
    virtual void revealRunningApp() = 0;
    [[nodiscard]] virtual QString runningBuildSummary() = 0;
    //! Proves a granted permission works.
    [[nodiscard]] virtual PermissionSnapshot diagnose(PermissionKind kind) = 0;
    virtual void confirmCalendarAccessQuickly(BoolCompletion done) = 0;
    virtual void confirmCalendarAccess(BoolCompletion done) = 0;
    virtual void confirmInputMonitoringAccessQuickly(BoolCompletion done) = 0;
    virtual void confirmInputMonitoringAccess(BoolCompletion done) = 0;
    //! Whether \a kind rests on a consent the user declined, which forgetConsent() can undo.
    [[nodiscard]] virtual bool canAskAgain(PermissionKind) { return false; }
    //! Forgets the stored consent answer of \a kind, so the next request asks again.
    virtual void forgetConsent(PermissionKind) {}

Q_SIGNALS:
    //! The state of \a kind may have changed; views showing it read it again.
    void permissionRefreshRequested(PermissionKind kind);
};

//! The permission access of the application: the shared permission service.
class PermissionServiceAccess final : public PermissionAccess
{
    Q_OBJECT
public:
    //! \a revealRunningApp shows the install folder; empty does nothing.
    PermissionServiceAccess(PermissionService &service, std::function<void()> revealRunningApp, QObject *parent = nullptr);

    void state(PermissionKind kind, StateCompletion done) override;
    [[nodiscard]] PermissionState calendarState() override;
    [[nodiscard]] PermissionState inputMonitoringState() override;
    [[nodiscard]] bool canPrompt(PermissionKind kind) override;
    [[nodiscard]] bool isAppTranslocated() override;
    void request(PermissionKind kind, RequestCompletion done) override;
    void requestSystemAccess(PermissionKind kind, StateCompletion done) override;
    void openSystemSettings(PermissionKind kind) override;
    void revealRunningApp() override;
    [[nodiscard]] QString runningBuildSummary() override;
    [[nodiscard]] PermissionSnapshot diagnose(PermissionKind kind) override;
    void confirmCalendarAccessQuickly(BoolCompletion done) override;
    void confirmCalendarAccess(BoolCompletion done) override;
    void confirmInputMonitoringAccessQuickly(BoolCompletion done) override;
    void confirmInputMonitoringAccess(BoolCompletion done) override;
    [[nodiscard]] bool canAskAgain(PermissionKind kind) override;
    void forgetConsent(PermissionKind kind) override;

private:
    PermissionService &m_service;
    std::function<void()> m_revealRunningApp;
};
