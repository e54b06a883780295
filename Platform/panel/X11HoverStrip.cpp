// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/X11HoverStrip.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <optional>

namespace
{
Q_LOGGING_CATEGORY(lcHoverStrip, "tavikly.platform.hoverstrip")

const QByteArray stripName = QByteArrayLiteral("tavik-notch-hover-strip");

//! Whether an event the server stamped \a sequence came of request \a request or a later one
//! (the stamps are the low 16 bits of the request count, so they wrap).
bool atOrAfter(uint16_t sequence, uint16_t request)
{
    return int16_t(uint16_t(sequence - request)) >= 0;
}
} // namespace

struct X11HoverStrip::Private {
    X11HoverStrip *q = nullptr;
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::unique_ptr<XcbEventReader> events;
    QRect rect;
    bool shown = false;
    //! The requests that last put the strip up and took it down: crossings count between them.
    uint16_t shownAt = 0;
    std::optional<uint16_t> hiddenAt;

    [[nodiscard]] bool counts(uint16_t sequence) const
    {
        return atOrAfter(sequence, shownAt) && !(hiddenAt && atOrAfter(sequence, *hiddenAt));
    }

    void handle(const xcb_generic_event_t &event) const
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_ENTER_NOTIFY) {
            const auto &enter = reinterpret_cast<const xcb_enter_notify_event_t &>(event);
            // A grab taking the pointer to its window is no arriving.
            if (enter.event == window && enter.mode != XCB_NOTIFY_MODE_GRAB && counts(enter.sequence))
                Q_EMIT q->pointerEntered();
        } else if (type == XCB_LEAVE_NOTIFY) {
            const auto &leave = reinterpret_cast<const xcb_leave_notify_event_t &>(event);
            // Where the pointer stands tells a leaving from a window coming over the strip.
            if (leave.event == window && counts(leave.sequence) && !rect.contains(leave.root_x, leave.root_y))
                Q_EMIT q->pointerLeft();
        }
    }
};

X11HoverStrip::X11HoverStrip(const XcbDisplay &display, QObject *parent)
    : HoverStrip(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->display = display.openConnection();
    d->connection = d->display->get();
    if (!d->display->isConnected()) {
        qCWarning(lcHoverStrip, "No X display; the hidden notch shows only when asked");
        return;
    }
    d->window = xcb_generate_id(d->connection);
    // Values in the order of their mask bits: override-redirect, then the event mask.
    const uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW};
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, d->window, d->display->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, d->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(stripName.size()), stripName.constData());
    xcb_flush(d->connection);
    d->events = std::make_unique<XcbEventReader>(d->connection, [this](const xcb_generic_event_t &event) { d->handle(event); });
}

X11HoverStrip::~X11HoverStrip()
{
    d->events.reset();
    if (d->window != XCB_WINDOW_NONE) {
        xcb_destroy_window(d->connection, d->window);
        xcb_flush(d->connection);
    }
}

bool X11HoverStrip::isAvailable() const
{
    return d->window != XCB_WINDOW_NONE;
}

void X11HoverStrip::show(const QRect &rect)
{
    if (d->window == XCB_WINDOW_NONE || rect.isEmpty() || (d->shown && rect == d->rect))
        return;
    d->rect = rect;
    const uint32_t values[] = {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height()),
                               XCB_STACK_MODE_ABOVE};
    xcb_configure_window(
        d->connection, d->window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
        values);
    if (!d->shown) {
        d->shownAt = uint16_t(xcb_map_window(d->connection, d->window).sequence);
        d->hiddenAt.reset();
        d->shown = true;
    }
    xcb_flush(d->connection);
}

void X11HoverStrip::hide()
{
    if (d->window == XCB_WINDOW_NONE || !d->shown)
        return;
    d->hiddenAt = uint16_t(xcb_unmap_window(d->connection, d->window).sequence);
    d->shown = false;
    xcb_flush(d->connection);
}

bool X11HoverStrip::isShown() const
{
    return d->shown;
}

quint32 X11HoverStrip::window() const
{
    return d->window;
}

#include "moc_X11HoverStrip.cpp"
