// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingPermissionWaits.h"

#include "AppServices.h"
#include "PermissionAccess.h"

#include "appwindows/WindowRegistry.h"
#include "scheduler/Scheduler.h"

#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

//! One run of the re-check: its schedule and its turn.
struct OnboardingPermissionWaits::Recheck {
    // One check runs per entry, so the list's length sets the number of turns.
    Delays delays;
    Check check;
    // The run is shared with its pending callbacks, which outlive m_recheck's reference; this flag
    // is how they learn that the run was replaced or stopped.
    bool cancelled = false;
    // Set after the last turn. m_recheck keeps pointing to a completed run, so isRechecking()
    // needs this flag to tell it from a live one.
    bool finished = false;
    Scheduler::Handle wait;
};

OnboardingPermissionWaits::Delays OnboardingPermissionWaits::quickRecheckDelays()
{
    // Five checks, the first without a wait. The waits add up to 8.3 s, and the time the checks
    // themselves take comes on top.
    return {0ms, 300ms, 1000ms, 2000ms, 5000ms};
}

OnboardingPermissionWaits::Delays OnboardingPermissionWaits::normalRecheckDelays()
{
    // Three checks, the first after half a second, with 7.5 s of waiting in total.
    return {500ms, 2000ms, 5000ms};
}

OnboardingPermissionWaits::OnboardingPermissionWaits(QObject *parent)
    : QObject(parent)
{
}

OnboardingPermissionWaits::~OnboardingPermissionWaits()
{
    cancelRecheck();
}

void OnboardingPermissionWaits::startRecheck(Delays delays, Check check)
{
    if (!m_environment)
        return;
    // The old run is cancelled before the new one is stored, which keeps at most one run live.
    cancelRecheck();
    auto recheck = std::make_shared<Recheck>();
    recheck->delays = std::move(delays);
    recheck->check = std::move(check);
    m_recheck = recheck;
    QPointer<OnboardingPermissionWaits> self(this);
    // Even a zero first delay goes through the scheduler, so the check does not run inside the
    // caller of startRecheck().
    recheck->wait = m_environment->scheduler().post([self, recheck] {
        if (self)
            self->recheckTurn(recheck, 0);
    });
}

void OnboardingPermissionWaits::cancelRecheck()
{
    if (!m_recheck)
        return;
    // Both steps matter: cancelling the handle stops a pending wait, while the flag stops a check
    // already in progress, whose continuation would otherwise schedule another turn.
    m_recheck->cancelled = true;
    m_recheck->wait.cancel();
    m_recheck.reset();
}

bool OnboardingPermissionWaits::isRechecking() const
{
    return m_recheck && !m_recheck->cancelled && !m_recheck->finished;
}

// Runs one turn and schedules the next from the check's own continuation. A check that never calls
// its argument therefore halts the schedule, and isRechecking() stays true until the run is
// cancelled. With three delays, turns 0 to 2 check and turn 3 marks the run finished.
void OnboardingPermissionWaits::recheckTurn(std::shared_ptr<Recheck> recheck, qsizetype turn)
{
    if (recheck->cancelled || !m_environment)
        return;
    if (turn >= recheck->delays.size()) {
        recheck->finished = true;
        return;
    }
    QPointer<OnboardingPermissionWaits> self(this);
    const auto check = [self, recheck, turn] {
        if (!self || recheck->cancelled)
            return;
        recheck->check([self, recheck, turn] {
            if (self)
                self->recheckTurn(recheck, turn + 1);
        });
    };
    const std::chrono::milliseconds delay = recheck->delays.at(turn);
    // The handle is replaced at each wait, so cancelRecheck() acts on the current one. A zero
    // delay calls the check directly within this turn.
    if (delay > 0ms)
        recheck->wait = m_environment->scheduler().after(delay, check);
    else
        check();
}

void OnboardingPermissionWaits::confirmBeforeReading(PermissionKind kind, std::function<void()> done)
{
    if (!m_environment)
        return;
    QPointer<OnboardingPermissionWaits> self(this);
    if (kind == PermissionKind::inputMonitoring) {
        // The confirmation's result is ignored: done runs either way, and the reading that follows
        // determines the state.
        m_environment->permissionAccess().confirmInputMonitoringAccess([self, done = std::move(done)](bool) {
            if (self)
                done();
        });
    } else if (kind == PermissionKind::calendar) {
        confirmCalendar(std::move(done));
    } else {
        // Other kinds need no confirmation, so done runs before this method returns; callers must
        // cope with both immediate and later completion.
        done();
    }
}

void OnboardingPermissionWaits::confirmCalendar(std::function<void()> done)
{
    if (!m_environment)
        return;
    QPointer<OnboardingPermissionWaits> self(this);
    m_environment->permissionAccess().confirmCalendarAccessQuickly([self, done = std::move(done)](bool confirmed) mutable {
        if (!self || !self->m_environment)
            return;
        if (confirmed) {
            done();
            return;
        }
        // The full confirmation runs only if the quick one failed, and its own result no longer
        // matters. The lambda around it is mutable because done is moved onward here.
        self->m_environment->permissionAccess().confirmCalendarAccess([self, done = std::move(done)](bool) {
            if (self)
                done();
        });
    });
}

void OnboardingPermissionWaits::bringSetupToFront(std::function<void()> done)
{
    if (!m_environment)
        return;
    m_environment->presentOnboardingIfNeeded();
    m_environment->windowRegistry().activateApplication();
    // Polling starts after the window has been presented and the application activated, and looks
    // once at once, before the first sleep.
    pollKeyWindow(0, std::move(done));
}

void OnboardingPermissionWaits::pollKeyWindow(int sleeps, std::function<void()> done)
{
    if (!m_environment)
        return;
    const QList<AppWindowPtr> windows = m_environment->windowRegistry().windows();
    const bool keyCanBeMain = std::any_of(windows.cbegin(), windows.cend(), [](const AppWindowPtr &window) {
        return window->isKeyWindow() && window->canBecomeMain();
    });
    QPointer<OnboardingPermissionWaits> self(this);
    // With a 50 ms interval and a count of 10, the windows are looked at up to 11 times over 500
    // ms. Then the 250 ms settle wait runs in both cases, so done comes after about 750 ms even if
    // no suitable window became key.
    if (keyCanBeMain || sleeps >= frontingPollCount) {
        m_environment->scheduler().after(frontingSettleDelay, [self, done = std::move(done)] {
            if (self)
                done();
        });
        return;
    }
    m_environment->scheduler().after(frontingPollInterval, [self, sleeps, done = std::move(done)]() mutable {
        if (self)
            self->pollKeyWindow(sleeps + 1, std::move(done));
    });
}

#include "moc_OnboardingPermissionWaits.cpp"
