// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/X11KeySymbols.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeySymbols, "tavikly.platform.hotkeys", QtInfoMsg)

struct X11KeySymbols::Private {
    xcb_connection_t *connection = nullptr;
    xcb_key_symbols_t *symbols = nullptr;

    // Mapping changes reach every client unasked; the symbols are refreshed before they are read.
    void takeInMappingChanges()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
                xcb_refresh_keyboard_mapping(symbols, reinterpret_cast<xcb_mapping_notify_event_t *>(event));
            std::free(event);
        }
    }
};

X11KeySymbols::X11KeySymbols()
    : d(std::make_unique<Private>())
{
    d->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d->connection)) {
        qCInfo(lcKeySymbols, "No X display: pressed keys cannot be named");
        return;
    }
    d->symbols = xcb_key_symbols_alloc(d->connection);
}

X11KeySymbols::~X11KeySymbols()
{
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
    xcb_disconnect(d->connection);
}

bool X11KeySymbols::isConnected() const
{
    return d->symbols != nullptr;
}

std::optional<quint32> X11KeySymbols::firstLevelKeysym(quint32 keycode)
{
    if (!isConnected() || keycode < 8 || keycode > 255)
        return std::nullopt;
    d->takeInMappingChanges();
    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(d->symbols, xcb_keycode_t(keycode), 0);
    if (keysym == XCB_NO_SYMBOL)
        return std::nullopt;
    return quint32(keysym);
}

void X11KeySymbols::bell()
{
    if (!isConnected())
        return;
    xcb_bell(d->connection, 0);
    xcb_flush(d->connection);
}

X11KeySymbols &X11KeySymbols::shared()
{
    static X11KeySymbols instance;
    return instance;
}

bool X11KeySymbols::isModifierKeysym(quint32 keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) // Shift, Control, Caps and Shift Lock, Meta, Alt, Super, Hyper
        || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Last_Group_Lock) // level and group shifts and locks
        || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}
