// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "PermissionKind.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

/*!
 * \brief When setup reads a permission: the waits around its readings.
 *
 * The re-check schedule after the user acted on a step (each wait from the end of the previous
 * check, one run at a time), the confirmations a reading of Calendar or Input Monitoring waits
 * for, and fronting the setup window before a Calendar request. Every wait runs on the
 * environment's scheduler; only the re-check is ever cancelled. A continuation runs only while
 * this object lives, so one owned by a model never outlives it. Main thread only.
 */
class OnboardingPermissionWaits : public QObject
{
    Q_OBJECT

public:
    using Delays = QList<std::chrono::milliseconds>;
    //! One turn of a re-check; it calls its argument when the turn is done.
    using Check = std::function<void(std::function<void()> next)>;

    //! Before a Calendar request: the key window is polled this often, at most pollCount times, then one settle wait.
    static constexpr std::chrono::milliseconds frontingPollInterval{50};
    static constexpr int frontingPollCount = 10;
    static constexpr std::chrono::milliseconds frontingSettleDelay{250};
    //! The re-check schedules.
    [[nodiscard]] static Delays quickRecheckDelays();
    [[nodiscard]] static Delays normalRecheckDelays();

    explicit OnboardingPermissionWaits(QObject *parent = nullptr);
    ~OnboardingPermissionWaits() override;

    void setEnvironment(AppServices *environment) { m_environment = environment; }

    //! Runs \a check once per delay of \a delays, each after its wait; replaces the running re-check.
    void startRecheck(Delays delays, Check check);
    void cancelRecheck();
    //! Whether a re-check is waiting or checking.
    [[nodiscard]] bool isRechecking() const;

    //! Waits for the confirmations a reading of \a kind needs (Calendar, Input Monitoring), then \a done.
    void confirmBeforeReading(PermissionKind kind, std::function<void()> done);
    //! The Calendar confirmations: the quick one, and the full one when that did not confirm.
    void confirmCalendar(std::function<void()> done);
    //! Fronts the setup window and waits until it is key (or 0.5 s), then 0.25 s more.
    void bringSetupToFront(std::function<void()> done);

private:
    struct Recheck;

    void recheckTurn(std::shared_ptr<Recheck> recheck, qsizetype turn);
    void pollKeyWindow(int sleeps, std::function<void()> done);

    AppServicesReference m_environment;
    std::shared_ptr<Recheck> m_recheck;
};
