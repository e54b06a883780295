// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

/*!
 * \brief Where delayed and deferred main-thread work runs.
 *
 * Every sleep, time-out and "later turn of the main loop" in the application goes through one
 * of these, so tests can drive time by hand (ManualScheduler) instead of sleeping. All work
 * runs on the thread that owns the scheduler, which is the main thread.
 */
/*!
 * \brief The monotonic clock that keeps counting while the computer is suspended
 * (CLOCK_BOOTTIME), so a wait of a minute that spans a night's sleep is over on waking.
 */
struct BootClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

class Scheduler
{
public:
    using Clock = BootClock;
    using TimePoint = Clock::time_point;
    using Duration = std::chrono::nanoseconds;
    using Task = std::function<void()>;

    /*!
     * \brief A handle on one scheduled task.
     *
     * Dropping the handle leaves the task scheduled; cancel() stops it from running if it has
     * not run yet. A default-constructed handle refers to nothing.
     */
    class Handle
    {
    public:
        Handle() = default;
        void cancel();
        //! True while the task is scheduled and neither cancelled nor run.
        [[nodiscard]] bool isPending() const;

        struct State {
            bool cancelled = false;
            bool finished = false;
        };
        explicit Handle(std::shared_ptr<State> state);

    private:
        std::shared_ptr<State> m_state;
    };

    virtual ~Scheduler() = default;

    //! Runs \a task on a later turn of the main loop, never inside this call.
    virtual Handle post(Task task) = 0;
    //! Runs \a task once \a delay has passed on the clock, time suspended included.
    virtual Handle after(Duration delay, Task task) = 0;
    //! The monotonic clock, time suspended included; it never jumps with the wall clock.
    [[nodiscard]] virtual TimePoint now() const = 0;

protected:
    //! Runs \a task unless its handle was cancelled, and marks it finished.
    static void runIfPending(const std::shared_ptr<Handle::State> &state, const Task &task);
};
