// SPDX-License-Identifier: GPL-3.0-or-later
#include "appwindows/WindowOcclusion.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

struct WindowOcclusion::Private {
    struct Followed {
        int holders = 0;
        bool covered = false;
    };

    // Its own: the visibility changes it selects come to it alone, and Qt's own selection on the
    // window stays as Qt made it.
    std::shared_ptr<XcbConnection> own;
    std::unique_ptr<XcbEventReader> events;
    QHash<WId, Followed> windows;

    [[nodiscard]] xcb_connection_t *connection() const { return events ? own->get() : nullptr; }

    //! The followed window whose state \a event changed, if any.
    WId handle(const xcb_generic_event_t &event)
    {
        // Events other clients send say nothing of what the server shows.
        if (event.response_type != XCB_VISIBILITY_NOTIFY)
            return 0;
        const auto &visibility = reinterpret_cast<const xcb_visibility_notify_event_t &>(event);
        const auto found = windows.find(WId(visibility.window));
        if (found == windows.end())
            return 0;
        const bool covered = visibility.state == XCB_VISIBILITY_FULLY_OBSCURED;
        if (found->covered == covered)
            return 0;
        found->covered = covered;
        return WId(visibility.window);
    }

    void select(WId window, uint32_t mask) const
    {
        xcb_change_window_attributes(connection(), xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection());
    }
};

WindowOcclusion::WindowOcclusion(const XcbDisplay &display, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Elsewhere (offscreen, Wayland) a native id is no X window.
    if (QGuiApplication::platformName() != u"xcb")
        return;
    d->own = display.openConnection();
    if (!d->own->isConnected())
        return;
    d->events = std::make_unique<XcbEventReader>(d->own->get(), [this](const xcb_generic_event_t &event) {
        if (const WId changed = d->handle(event))
            Q_EMIT coveredChanged(changed);
    });
}

WindowOcclusion::~WindowOcclusion() = default;

void WindowOcclusion::follow(WId window)
{
    if (!d->connection() || !window)
        return;
    Private::Followed &followed = d->windows[window];
    if (followed.holders++ == 0)
        d->select(window, XCB_EVENT_MASK_VISIBILITY_CHANGE);
}

void WindowOcclusion::release(WId window)
{
    const auto found = d->windows.find(window);
    if (found == d->windows.end() || --found->holders > 0)
        return;
    const bool wasCovered = found->covered;
    d->windows.erase(found);
    // A window already destroyed answers with an error, which the reader drops.
    d->select(window, XCB_EVENT_MASK_NO_EVENT);
    if (wasCovered)
        Q_EMIT coveredChanged(window);
}

bool WindowOcclusion::isCovered(WId window) const
{
    const auto found = d->windows.constFind(window);
    return found != d->windows.cend() && found->covered;
}

#include "moc_WindowOcclusion.cpp"
