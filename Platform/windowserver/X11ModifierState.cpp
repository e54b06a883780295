// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/ModifierState.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>

struct X11ModifierState::Private {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;

    //! The core state bits on which any of \a keysyms sits in the live modifier map.
    quint16 maskOf(std::initializer_list<xcb_keysym_t> keysyms) const
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
        xcb_get_modifier_mapping_reply_t *map =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        quint16 mask = 0;
        if (map && symbols) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
            const int perModifier = map->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    if (code == 0)
                        continue;
                    for (int column = 0; column < 4; ++column) {
                        const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                        for (xcb_keysym_t wanted : keysyms) {
                            if (sym == wanted)
                                mask |= quint16(1u << modifier);
                        }
                    }
                }
            }
        }
        std::free(map);
        if (symbols)
            xcb_key_symbols_free(symbols);
        return mask;
    }
};

X11ModifierState::X11ModifierState()
    : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(d->connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        d->root = it.data->root;
}

X11ModifierState::~X11ModifierState()
{
    xcb_disconnect(d->connection);
}

bool X11ModifierState::isAnyHeld(quint32 modifiers)
{
    if (modifiers == 0 || d->root == XCB_NONE || xcb_connection_has_error(d->connection))
        return false;
    // The map is read at every sample: a keyboard layout change moves Alt without telling us.
    quint16 mask = 0;
    if (modifiers & control)
        mask |= d->maskOf({XK_Control_L, XK_Control_R});
    if (modifiers & alt)
        mask |= d->maskOf({XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R});
    if (modifiers & super)
        mask |= d->maskOf({XK_Super_L, XK_Super_R});
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr);
    if (!reply)
        return false;
    const bool held = (reply->mask & mask) != 0;
    std::free(reply);
    return held;
}

X11ModifierState &X11ModifierState::shared()
{
    static X11ModifierState instance;
    return instance;
}
