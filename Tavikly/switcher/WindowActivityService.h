// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

//! How the switcher module sees the activity service: a handler called after window activity settles.
class WindowActivityObserving
{
public:
    using Handler = std::function<void()>;

    virtual ~WindowActivityObserving() = default;
    //! Starts observing; a second start replaces the first one's connections and handler.
    virtual void start(Handler handler) = 0;
    //! Stops observing and drops a refresh that was due.
    virtual void stop() = 0;
};

/*!
 * \brief Tells its owner when the windows on screen may have changed: an application activated,
 * launched, quit, hidden or shown, or the screens changed (the application's own announcement
 * of a change counts too).
 *
 * Each event posts a task (so nothing runs inside the sender's emission), which restarts one
 * debounce timer; the handler runs once, `debounce` after the last event of a burst. Nothing
 * happens until start(). Main thread only.
 */
class WindowActivityService : public QObject, public WindowActivityObserving
{
    Q_OBJECT

public:
    //! Connects an event to the given call, with the service as the connection's context.
    using EventSource = std::function<QMetaObject::Connection(QObject *context, std::function<void()> onEvent)>;

    static constexpr std::chrono::milliseconds defaultDebounce{180};

    WindowActivityService(Scheduler &scheduler, QList<EventSource> sources, Scheduler::Duration debounce = defaultDebounce,
                          QObject *parent = nullptr);
    ~WindowActivityService() override;

    //! A source over a signal of \a sender; the signal's arguments are ignored.
    template<typename Sender, typename Signal>
    [[nodiscard]] static EventSource signalSource(Sender *sender, Signal signal)
    {
        return [sender, signal](QObject *context, std::function<void()> onEvent) {
            return QObject::connect(sender, signal, context, [onEvent = std::move(onEvent)] { onEvent(); });
        };
    }

    void start(Handler handler) override;
    void stop() override;

    //! The live connections, one per source while started.
    [[nodiscard]] int observerCount() const { return int(m_observers.size()); }
    [[nodiscard]] bool hasPendingRefresh() const { return m_refreshTask.isPending(); }
    [[nodiscard]] Scheduler::Duration debounce() const { return m_debounce; }

private:
    void scheduleRefresh(const Handler &handler);

    Scheduler &m_scheduler;
    QList<EventSource> m_sources;
    Scheduler::Duration m_debounce;
    QList<QMetaObject::Connection> m_observers;
    Scheduler::Handle m_refreshTask;
    //! Counts starts and stops, so a hop posted before the latest one is dropped.
    quint64 m_generation = 0;
    // Posted hops hold this weakly: one still queued when the service goes does nothing.
    std::shared_ptr<WindowActivityService *> m_self;
};
