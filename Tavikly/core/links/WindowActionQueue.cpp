// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActionQueue.h"

#include "ModuleCatalog.h"
#include "TavikError.h"
#include "log/Log.h"
#include "scheduler/Scheduler.h"

#include <QPointer>

namespace
{
const ModuleID windowManagementID("windowManagement");
} // namespace

WindowActionQueue::WindowActionQueue(Scheduler &scheduler, Outlets outlets, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_outlets(std::move(outlets))
{
}

// Records the request and makes sure one drain is under way. Only the latest pending action is
// kept: left then right, requested before the drain runs, performs right alone.
void WindowActionQueue::performWindowAction(WindowAction action)
{
    if (!m_outlets.isModuleRunning()) {
        // With the module off nothing is queued. The id's own text stands in when the catalog has
        // no descriptor.
        const ModuleDescriptor *module = ModuleCatalog::descriptor(windowManagementID);
        showOutcome(TavikError::featureDisabled(module ? module->title : windowManagementID.rawValue).message(), AppBanner::Style::error);
        return;
    }

    // Read before the next line sets the flag; read afterwards it would be true every time and no
    // drain would be posted.
    const bool wasInFlight = m_snapQueue.inFlight;
    setSnapQueue({true, action});
    m_outlets.showBanner(QStringLiteral("Snapping ") + title(action) + QChar(0x2026), AppBanner::Style::information);
    // The drain already under way will pick up the new pending action.
    if (wasInFlight)
        return;
    m_scheduler.post([queue = QPointer<WindowActionQueue>(this)] {
        if (queue)
            queue->drainWindowActions();
    });
}

void WindowActionQueue::drainWindowActions()
{
    // Yield once, so requests already on their way replace the pending action before anything runs.
    m_scheduler.post([queue = QPointer<WindowActionQueue>(this)] {
        if (!queue)
            return;
        for (;;) {
            const std::optional<WindowAction> action = queue->m_snapQueue.pending;
            // Cleared before the action runs, so a request made during perform() is stored as new
            // and taken on the next pass.
            queue->setSnapQueue({queue->m_snapQueue.inFlight, std::nullopt});
            if (!action) {
                // From here on, the next request has to post a drain of its own.
                queue->setSnapQueue({false, std::nullopt});
                return;
            }
            QString message;
            AppBanner::Style style = AppBanner::Style::success;
            try {
                const WindowSnapResult result = queue->m_outlets.perform(*action);
                Logger::write(LogMessages::performedAction, {rawValue(*action), result.applicationName});
                message = result.noticeMessage(*action);
            } catch (const TavikError &error) {
                Logger::write(LogMessages::windowActionFailed, {rawValue(*action), error.message()});
                message = error.message();
                style = AppBanner::Style::error;
            }
            // When a newer request came in meanwhile, its "Snapping" banner stays up and this
            // outcome is only logged.
            if (!queue->m_snapQueue.pending)
                queue->showOutcome(message, style);
        }
    });
}

void WindowActionQueue::setSnapQueue(const WindowSnapQueue &queue)
{
    // Signals real changes only. One request that runs alone emits three times: action pending,
    // pending taken, no longer in flight; the repeated clearing on the last pass emits nothing.
    if (m_snapQueue == queue)
        return;
    m_snapQueue = queue;
    Q_EMIT snapQueueChanged();
}

void WindowActionQueue::showOutcome(const QString &message, AppBanner::Style style)
{
    m_outlets.showBanner(message, style);
    m_outlets.showNotice(message, style);
}

#include "moc_WindowActionQueue.cpp"
