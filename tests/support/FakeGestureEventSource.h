// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "events/GestureEventSource.h"

#include <map>

/*!
 * \brief A gesture source whose events and modifier state a test supplies.
 *
 * sendGlobal() and sendLocal() hand an event to every installed monitor of that kind at once,
 * as the main loop would. A test can make either kind of monitor fail to install.
 */
class FakeGestureEventSource final : public GestureEventSource
{
public:
    MonitorToken addGlobalMonitor(Handler handler) override;
    MonitorToken addLocalMonitor(Handler handler) override;
    void removeMonitor(MonitorToken token) override;
    [[nodiscard]] quint64 modifierFlags() const override { return heldModifiers; }

    void sendGlobal(const GestureEvent &event);
    void sendLocal(const GestureEvent &event);

    [[nodiscard]] int globalMonitorCount() const { return int(m_globals.size()); }
    [[nodiscard]] int localMonitorCount() const { return int(m_locals.size()); }

    //! The session's modifier state that modifierFlags() reports.
    quint64 heldModifiers = 0;
    bool refusesGlobalMonitors = false;
    bool refusesLocalMonitors = false;
    //! Tokens removed that named no installed monitor.
    int unknownRemovals = 0;

private:
    MonitorToken m_nextToken = 1;
    std::map<MonitorToken, Handler> m_globals;
    std::map<MonitorToken, Handler> m_locals;
};
