// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleStatusWatch.h"

#include "AppServices.h"
#include "ModuleRegistry.h"
#include "TavikModule.h"

// Merges the change reports of many modules into one queued callback. watch() gives each running
// module the same post function and a context object; the first report sets m_posted and queues
// the call, and further ones return at once until it has run.
ModuleStatusWatch::ModuleStatusWatch(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

ModuleStatusWatch::~ModuleStatusWatch() = default;

void ModuleStatusWatch::watch(AppServices *environment)
{
    const QSet<ModuleID> running = environment ? environment->modules().running() : QSet<ModuleID>();
    // The context test lets the first call through even when nothing runs and both sets are empty.
    if (m_context && running == m_watched)
        return;
    m_watched = running;
    m_context = std::make_unique<QObject>();
    // A queued call dropped with the old context can no longer clear the flag, which would block
    // every later report.
    m_posted = false;
    if (!environment)
        return;
    QObject *context = m_context.get();
    const auto post = [this, context] {
        if (m_posted)
            return;
        m_posted = true;
        // On the context, so a call still queued when the observations are made anew is dropped.
        QMetaObject::invokeMethod(
            context,
            [this] {
                // Cleared before the callback, so a change reported during it queues another call.
                m_posted = false;
                m_changed();
            },
            Qt::QueuedConnection);
    };
    for (const std::unique_ptr<TavikModule> &module : environment->modules().modules()) {
        if (running.contains(module->descriptor().id))
            module->observe(*environment, context, post);
    }
}
