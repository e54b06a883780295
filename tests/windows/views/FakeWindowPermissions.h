// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"
#include "AppState.h"
#include "ManualScheduler.h"
#include "WindowViewServices.h"

#include "defaults/MemoryDefaults.h"

#include <QList>

#include <memory>

/*!
 * Scripted permission answers. State reads and system-access requests answer at once unless
 * `holdCompletions` is set; Input Monitoring requests are held until completeRequest().
 */
class FakeWindowPermissions final : public WindowPermissionAccess
{
public:
    // Answers both state() and requestSystemAccess(). It is read at the moment of the call, so a
    // test sets it before the model asks. A held completion ignores it and gets whatever the test
    // passes in.
    PermissionState accessibility = PermissionState::notRequested;
    PermissionState inputMonitoring = PermissionState::notRequested;
    bool prompt = false;
    bool holdCompletions = false;
    QString buildSummary = QStringLiteral("Running com.zelmor.Tavik 1.0 at /opt/tavikly. <b>unsigned</b>");

    // Held completions stay in the order the calls came in. Tests take them from the front and run
    // them later, even after the model that asked is gone.
    QList<StateCompletion> heldStates;
    QList<StateCompletion> heldSystemAccess;
    QList<RequestCompletion> heldRequests;
    int accessibilityReads = 0;
    int inputMonitoringReads = 0;
    int requests = 0;
    int systemAccessRequests = 0;
    int reveals = 0;
    QList<PermissionKind> openedSettings;

    void state(PermissionKind kind, StateCompletion done) override
    {
        Q_ASSERT(kind == PermissionKind::accessibility);
        ++accessibilityReads;
        // Without holding, the callback runs before this call returns, so a test can check the
        // model straight after its refresh.
        if (holdCompletions)
            heldStates.append(std::move(done));
        else
            done(accessibility);
    }
    PermissionState inputMonitoringState() override
    {
        ++inputMonitoringReads;
        return inputMonitoring;
    }
    // The kind is ignored: one flag answers for every permission.
    bool canPrompt(PermissionKind) override { return prompt; }
    void request(PermissionKind kind, RequestCompletion done) override
    {
        Q_ASSERT(kind == PermissionKind::inputMonitoring);
        ++requests;
        // Held whatever `holdCompletions` says, so a test can look at the card while its request
        // is still pending.
        heldRequests.append(std::move(done));
    }
    void requestSystemAccess(PermissionKind, StateCompletion done) override
    {
        ++systemAccessRequests;
        if (holdCompletions)
            heldSystemAccess.append(std::move(done));
        else
            done(accessibility);
    }
    void openSystemSettings(PermissionKind kind) override { openedSettings.append(kind); }
    void revealRunningApp() override { ++reveals; }
    QString runningBuildSummary() override { return buildSummary; }
    // The window-management views never call these.
    PermissionState calendarState() override { return PermissionState::notRequested; }
    bool isAppTranslocated() override { return false; }
    PermissionSnapshot diagnose(PermissionKind kind) override { return {kind, PermissionState::notRequested, {}, std::nullopt}; }
    void confirmCalendarAccessQuickly(BoolCompletion done) override { done(false); }
    void confirmCalendarAccess(BoolCompletion done) override { done(false); }
    void confirmInputMonitoringAccessQuickly(BoolCompletion done) override { done(false); }
    void confirmInputMonitoringAccess(BoolCompletion done) override { done(false); }

    //! Answers the oldest held Input Monitoring request.
    void completeRequest(PermissionState state, const QString &message, AppBanner::Style style)
    {
        // The new state is stored before the callback runs, so a read made from inside the
        // callback already agrees with the answer. A request must be held, because takeFirst()
        // needs a non-empty list.
        inputMonitoring = state;
        heldRequests.takeFirst()({state, message, style});
    }
    // Only raises the signal. A test that wants a different answer changes the field first.
    void notify(PermissionKind kind) { Q_EMIT permissionRefreshRequested(kind); }
};

//! Settings in memory, state, scheduler and the services the views are given, with counters.
struct WindowViewsFixture {
    // Member order matters: settings are built on the defaults, the state on the scheduler, and
    // the services on all of them. Destruction runs the other way, so the services go first.
    MemoryDefaults defaults;
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(defaults);
    ManualScheduler scheduler;
    AppState state{scheduler};
    FakeWindowPermissions permissions;
    QList<WindowAction> performed;
    int moduleRefreshes = 0;
    //! The gesture modifier and swipe set as each module refresh found them.
    QList<quint64> modifierAtRefresh;
    // The settings pointer is dereferenced once here, so a test must not replace it later. The
    // callbacks capture `this`, so the fixture has to stay at its address while they can run.
    WindowViewServices services{*settings, state, permissions, scheduler,
                                {[this](WindowAction action) { performed.append(action); },
                                 [this] {
                                     ++moduleRefreshes;
                                     modifierAtRefresh.append(settings->gestureModifier());
                                 }}};
};
