// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "WindowAction.h"
#include "WindowSnapResult.h"

#include <QObject>

#include <functional>

class Scheduler;

/*!
 * \brief Runs the user's window actions one at a time, dropping those overtaken while waiting.
 *
 * A request becomes the single pending action (replacing one that has not started) and one
 * drain task hands pending actions to the window manager. Requests never wait for an action
 * to finish. Each outcome is logged and, unless a newer request is already waiting, shown as
 * a banner and in the snap notice. Main thread only.
 */
class WindowActionQueue : public QObject
{
    Q_OBJECT
public:
    //! What the queue acts through; the environment connects them to its services.
    struct Outlets {
        //! Whether the window-management module runs.
        std::function<bool()> isModuleRunning;
        //! Performs an action; throws TavikError on failure.
        std::function<WindowSnapResult(WindowAction)> perform;
        std::function<void(const QString &, AppBanner::Style)> showBanner;
        std::function<void(const QString &, AppBanner::Style)> showNotice;
    };

    WindowActionQueue(Scheduler &scheduler, Outlets outlets, QObject *parent = nullptr);

    [[nodiscard]] const WindowSnapQueue &snapQueue() const { return m_snapQueue; }

    //! Queues \a action, or shows why it cannot run while window management is off.
    void performWindowAction(WindowAction action);

Q_SIGNALS:
    void snapQueueChanged();

private:
    void drainWindowActions();
    void setSnapQueue(const WindowSnapQueue &queue);
    void showOutcome(const QString &message, AppBanner::Style style);

    Scheduler &m_scheduler;
    Outlets m_outlets;
    WindowSnapQueue m_snapQueue;
};
