// SPDX-License-Identifier: GPL-3.0-or-later
#include "events/X11EventMonitors.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWindow>

#include <xcb/xinput.h>

#include <algorithm>
#include <map>
#include <utility>

Q_LOGGING_CATEGORY(lcEvents, "tavikly.platform.events")

namespace
{
constexpr std::chrono::milliseconds replyTimeout{500};
constexpr uint32_t leftButton = 1;
} // namespace

struct X11EventMonitors::Private {
    // Its own: the raw presses it selects come to it alone.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t xinputOpcode = 0;
    bool available = false;
    bool selected = false;
    std::unique_ptr<XcbEventReader> events;
    std::map<Token, Handler> handlers;
    Token nextToken = 1;

    void select(bool on)
    {
        if (on == selected)
            return;
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
        xcb_input_xi_select_events(connection, root, 1, &mask.head);
        xcb_flush(connection);
        selected = on;
    }

    // A pass's presses are counted, and the pointer asked once for all of them.
    int presses = 0;

    void handle(const xcb_generic_event_t &event)
    {
        if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
        if (generic.extension == xinputOpcode && generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS
            && reinterpret_cast<const xcb_input_raw_button_press_event_t &>(event).detail == leftButton)
            ++presses;
    }

    void tell()
    {
        if (presses == 0)
            return;
        // Raw presses name no window: the pointer tells where they landed, as the reader of any
        // press learns it a moment later.
        const MouseDown press{pointerOnOwnWindow()};
        for (int count = std::exchange(presses, 0); count > 0; --count) {
            // Copy first: a handler may remove monitors.
            std::vector<Handler> current;
            for (const auto &[token, handler] : handlers)
                current.push_back(handler);
            for (const Handler &handler : current)
                handler(press);
        }
    }

    //! The X11 windows of this application's visible top-level windows.
    static std::vector<xcb_window_t> ownWindows()
    {
        std::vector<xcb_window_t> windows;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || QGuiApplication::platformName() != QLatin1String("xcb"))
            return windows;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->handle() && window->isVisible())
                windows.push_back(xcb_window_t(window->winId()));
        }
        return windows;
    }

    /*!
     * Whether the pointer is over one of this application's own top-level windows: the root's
     * child under it (a window manager's frame, or an unmanaged window) is one of them or holds
     * one, so a press on its title bar counts too.
     */
    bool pointerOnOwnWindow()
    {
        const std::vector<xcb_window_t> windows = ownWindows();
        if (windows.empty())
            return false;
        const auto deadline = Xcb::Clock::now() + replyTimeout;
        auto pointer = Xcb::await<xcb_query_pointer_reply_t>(connection, xcb_query_pointer(connection, root), deadline);
        if (!pointer || !pointer->same_screen || pointer->child == XCB_WINDOW_NONE)
            return false;
        const std::vector<xcb_window_t> tops = Xcb::topLevels(connection, root, windows, deadline);
        return std::find(tops.begin(), tops.end(), pointer->child) != tops.end();
    }
};

X11EventMonitors::X11EventMonitors(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->own = display.openConnection();
    d->connection = d->own->get();
    if (d->own->hasError())
        return;
    d->root = d->own->root();
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(d->connection, &xcb_input_id);
    if (!xinput || !xinput->present) {
        qCWarning(lcEvents, "The X server has no XInput extension; clicks are not monitored");
        return;
    }
    d->xinputOpcode = xinput->major_opcode;
    auto version = Xcb::await<xcb_input_xi_query_version_reply_t>(d->connection, xcb_input_xi_query_version(d->connection, 2, 2),
                                                                  Xcb::Clock::now() + replyTimeout);
    if (!version || version->major_version < 2) {
        qCWarning(lcEvents, "The X server has no XInput 2; clicks are not monitored");
        return;
    }
    d->available = true;
    d->events = std::make_unique<XcbEventReader>(
        d->connection, [this](const xcb_generic_event_t &event) { d->handle(event); }, [this] { d->tell(); });
}

X11EventMonitors::~X11EventMonitors()
{
    d->events.reset();
}

EventMonitors::Token X11EventMonitors::addGlobalLeftMouseDownMonitor(Handler handler)
{
    if (!d->available || !handler)
        return 0;
    const Token token = d->nextToken++;
    d->handlers.emplace(token, std::move(handler));
    d->select(true);
    return token;
}

void X11EventMonitors::removeMonitor(Token token)
{
    d->handlers.erase(token);
    if (d->handlers.empty() && d->available)
        d->select(false);
}
