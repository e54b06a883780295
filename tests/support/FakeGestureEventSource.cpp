// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeGestureEventSource.h"

#include <vector>

namespace {

void deliver(const std::map<GestureEventSource::MonitorToken, GestureEventSource::Handler> &handlers,
             const GestureEvent &event)
{
    std::vector<GestureEventSource::Handler> copies;
    for (const auto &entry : handlers)
        copies.push_back(entry.second);
    for (const auto &handler : copies)
        handler(event);
}

} // namespace

GestureEventSource::MonitorToken FakeGestureEventSource::addGlobalMonitor(Handler handler)
{
    if (refusesGlobalMonitors || !handler)
        return 0;
    const MonitorToken token = m_nextToken++;
    m_globals.emplace(token, std::move(handler));
    return token;
}

GestureEventSource::MonitorToken FakeGestureEventSource::addLocalMonitor(Handler handler)
{
    if (refusesLocalMonitors || !handler)
        return 0;
    const MonitorToken token = m_nextToken++;
    m_locals.emplace(token, std::move(handler));
    return token;
}

void FakeGestureEventSource::removeMonitor(MonitorToken token)
{
    if (m_globals.erase(token) == 0 && m_locals.erase(token) == 0)
        ++unknownRemovals;
}

void FakeGestureEventSource::sendGlobal(const GestureEvent &event)
{
    deliver(m_globals, event);
}

void FakeGestureEventSource::sendLocal(const GestureEvent &event)
{
    deliver(m_locals, event);
}
