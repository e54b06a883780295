// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "events/EventMonitors.h"

#include <map>

//! Global monitors a test fires by hand.
class FakeEventMonitors : public EventMonitors
{
public:
    std::map<Token, Handler> leftMouseDown;
    bool available = true;

    Token addGlobalLeftMouseDownMonitor(Handler handler) override
    {
        if (!available)
            return 0;
        leftMouseDown.emplace(m_next, std::move(handler));
        return m_next++;
    }
    void removeMonitor(Token token) override { leftMouseDown.erase(token); }

    //! A left press somewhere on the desktop; \a onOwnWindow when it lands on one of the application's own windows.
    void click(bool onOwnWindow = false)
    {
        const auto handlers = leftMouseDown;
        for (const auto &[token, handler] : handlers)
            handler(MouseDown{onOwnWindow});
    }

private:
    Token m_next = 1;
};
