// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionAccess.h"

#include <QHash>
#include <QSet>
#include <QList>

/*!
 * \brief Scripted permission answers, one state per kind (not requested until set).
 *
 * Every call is recorded. With `holdCompletions` set, state reads, requests, system-access
 * requests and confirmations wait in their lists until the test releases them, in any order, so
 * tests can interleave answers; otherwise they answer at once with the scripted values. A
 * released read answers the state the kind has at release time.
 */
class FakePermissionAccess : public PermissionAccess
{
public:
    enum class Confirmation { calendarQuickly, calendar, inputMonitoringQuickly, inputMonitoring };

    struct HeldState {
        PermissionKind kind;
        StateCompletion done;
    };
    struct HeldRequest {
        PermissionKind kind;
        RequestCompletion done;
    };
    struct HeldConfirmation {
        Confirmation which;
        BoolCompletion done;
    };

    QHash<PermissionKind, PermissionState> states;
    QHash<PermissionKind, bool> prompts;
    bool translocated = false;
    bool holdCompletions = false;
    QString buildSummary = QStringLiteral("Running com.zelmor.Tavik 1.0 at /opt/tavikly. unsigned");
    //! What a request answers when not held: the kind's state with this message and style.
    QString requestMessage;
    AppBanner::Style requestStyle = AppBanner::Style::information;
    //! What diagnose() answers per kind; a kind without one answers its state, checked now.
    QHash<PermissionKind, PermissionSnapshot> diagnoses;

    QList<PermissionKind> stateReads;
    QList<PermissionKind> requests;
    QList<PermissionKind> systemAccessRequests;
    QList<PermissionKind> openedSettings;
    QList<PermissionKind> diagnosed;
    QList<Confirmation> confirmations;
    int reveals = 0;
    //! The kinds whose stored consent is a "no" (canAskAgain); forgetConsent() takes a kind out
    //! and leaves it not requested.
    QSet<PermissionKind> declinedConsents;
    QList<PermissionKind> forgottenConsents;

    QList<HeldState> heldStates;
    QList<HeldRequest> heldRequests;
    QList<HeldState> heldSystemAccess;
    QList<HeldConfirmation> heldConfirmations;

    [[nodiscard]] PermissionState stateOf(PermissionKind kind) const { return states.value(kind, PermissionState::notRequested); }

    void state(PermissionKind kind, StateCompletion done) override
    {
        stateReads.append(kind);
        if (holdCompletions)
            heldStates.append({kind, std::move(done)});
        else
            done(stateOf(kind));
    }
    PermissionState calendarState() override { return stateOf(PermissionKind::calendar); }
    PermissionState inputMonitoringState() override { return stateOf(PermissionKind::inputMonitoring); }
    bool canPrompt(PermissionKind kind) override { return prompts.value(kind, false); }
    bool isAppTranslocated() override { return translocated; }
    void request(PermissionKind kind, RequestCompletion done) override
    {
        requests.append(kind);
        if (holdCompletions)
            heldRequests.append({kind, std::move(done)});
        else
            done({stateOf(kind), requestMessage, requestStyle});
    }
    void requestSystemAccess(PermissionKind kind, StateCompletion done) override
    {
        systemAccessRequests.append(kind);
        if (holdCompletions)
            heldSystemAccess.append({kind, std::move(done)});
        else
            done(stateOf(kind));
    }
    void openSystemSettings(PermissionKind kind) override { openedSettings.append(kind); }
    void revealRunningApp() override { ++reveals; }
    QString runningBuildSummary() override { return buildSummary; }
    PermissionSnapshot diagnose(PermissionKind kind) override
    {
        diagnosed.append(kind);
        return diagnoses.value(kind, PermissionSnapshot{kind, stateOf(kind), QDateTime::currentDateTime(), std::nullopt});
    }
    void confirmCalendarAccessQuickly(BoolCompletion done) override { confirm(Confirmation::calendarQuickly, std::move(done)); }
    void confirmCalendarAccess(BoolCompletion done) override { confirm(Confirmation::calendar, std::move(done)); }
    void confirmInputMonitoringAccessQuickly(BoolCompletion done) override
    {
        confirm(Confirmation::inputMonitoringQuickly, std::move(done));
    }
    void confirmInputMonitoringAccess(BoolCompletion done) override { confirm(Confirmation::inputMonitoring, std::move(done)); }

    bool canAskAgain(PermissionKind kind) override { return declinedConsents.contains(kind); }
    void forgetConsent(PermissionKind kind) override
    {
        forgottenConsents.append(kind);
        if (declinedConsents.remove(kind))
            states.insert(kind, PermissionState::notRequested);
    }

    //! Answers the held state read at \a index with the kind's current state.
    void releaseState(qsizetype index = 0)
    {
        HeldState held = heldStates.takeAt(index);
        held.done(stateOf(held.kind));
    }
    //! Answers every held state read, oldest first, including reads made while answering.
    void releaseAllStates()
    {
        while (!heldStates.isEmpty())
            releaseState();
    }
    //! Answers the held request at \a index; \a state is stored as the kind's state first.
    void completeRequest(PermissionState state, const QString &message = {},
                         AppBanner::Style style = AppBanner::Style::information, qsizetype index = 0)
    {
        HeldRequest held = heldRequests.takeAt(index);
        states.insert(held.kind, state);
        held.done({state, message, style});
    }
    //! Answers the held system-access request at \a index with \a state, stored first.
    void completeSystemAccess(PermissionState state, qsizetype index = 0)
    {
        HeldState held = heldSystemAccess.takeAt(index);
        states.insert(held.kind, state);
        held.done(state);
    }
    //! Answers the held confirmation at \a index.
    void completeConfirmation(bool confirmed, qsizetype index = 0) { heldConfirmations.takeAt(index).done(confirmed); }
    void notify(PermissionKind kind) { Q_EMIT permissionRefreshRequested(kind); }

private:
    void confirm(Confirmation which, BoolCompletion done)
    {
        confirmations.append(which);
        if (holdCompletions) {
            heldConfirmations.append({which, std::move(done)});
            return;
        }
        const bool calendar = which == Confirmation::calendar || which == Confirmation::calendarQuickly;
        done(stateOf(calendar ? PermissionKind::calendar : PermissionKind::inputMonitoring) == PermissionState::granted);
    }
};
