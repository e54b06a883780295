// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScheduler.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

QtScheduler::QtScheduler(QObject *parent)
    : QObject(parent)
    , m_timer(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // Without a timer no delayed task could ever run: a fault of the system, not a state to live in.
    if (m_timer < 0)
        qFatal("The scheduler cannot make a timer on the boot clock (errno %d)", errno);
    m_notifier = new QSocketNotifier(m_timer, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QtScheduler::runDue);
}

QtScheduler::~QtScheduler()
{
    delete m_notifier;
    ::close(m_timer);
}

Scheduler::Handle QtScheduler::post(Task task)
{
    auto state = std::make_shared<Handle::State>();
    QMetaObject::invokeMethod(
        this, [state, task = std::move(task)] { runIfPending(state, task); }, Qt::QueuedConnection);
    return Handle(state);
}

Scheduler::Handle QtScheduler::after(Duration delay, Task task)
{
    auto state = std::make_shared<Handle::State>();
    // A wait too long for the clock's range stays pending rather than wrapping round.
    const Duration longest = TimePoint::max() - now() - std::chrono::hours(24);
    const TimePoint due = now() + std::clamp(delay, Duration::zero(), longest);
    const bool earliest = m_waiting.empty() || due < m_waiting.begin()->first;
    m_waiting.emplace(due, Waiting{state, std::move(task)});
    if (earliest)
        arm();
    return Handle(state);
}

Scheduler::TimePoint QtScheduler::now() const
{
    return Clock::now();
}

void QtScheduler::arm()
{
    itimerspec next{};
    if (!m_waiting.empty()) {
        const auto due = m_waiting.begin()->first.time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(due);
        next.it_value.tv_sec = seconds.count();
        next.it_value.tv_nsec = std::chrono::nanoseconds(due - seconds).count();
        // Zero would disarm the timer: the clock's first nanosecond is long past anyway.
        if (next.it_value.tv_sec == 0 && next.it_value.tv_nsec == 0)
            next.it_value.tv_nsec = 1;
    }
    timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &next, nullptr);
}

void QtScheduler::runDue()
{
    std::uint64_t expirations = 0;
    while (::read(m_timer, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    // What is due now is taken first: what those tasks schedule waits for the next turn.
    std::vector<Waiting> due;
    const TimePoint current = now();
    while (!m_waiting.empty() && m_waiting.begin()->first <= current) {
        due.push_back(std::move(m_waiting.begin()->second));
        m_waiting.erase(m_waiting.begin());
    }
    arm();
    QPointer<QtScheduler> alive(this);
    for (const Waiting &waiting : due) {
        runIfPending(waiting.state, waiting.task);
        // A task may end the scheduler's life; the rest then never run, as promised.
        if (!alive)
            return;
    }
}

#include "moc_QtScheduler.cpp"
