// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/ModifierState.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>

struct X11ModifierState::Private {
    std::shared_ptr<XcbConnection> shared;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t *symbols = nullptr;
    //! The state bits of Control, Alt and Super in the maps as last read; none until read.
    std::optional<std::array<quint16, 3>> masks;
    //! The keyboard and modifier mapping changes the symbols and masks were read after.
    quint64 keyboardChanges = 0;
    quint64 modifierChanges = 0;

    // Mapping changes reach every client unasked. Each one read drops the masks; a change of the
    // keyboard map also makes the symbols anew (a refresh would keep a map asked for before the
    // change and not yet read).
    void takeInMappingChanges()
    {
        shared->takeEvents();
        const bool keyboardChanged = shared->keyboardMappingChanges() != keyboardChanges;
        if (keyboardChanged || shared->modifierMappingChanges() != modifierChanges)
            masks.reset();
        keyboardChanges = shared->keyboardMappingChanges();
        modifierChanges = shared->modifierMappingChanges();
        if (keyboardChanged) {
            xcb_key_symbols_free(symbols);
            symbols = xcb_key_symbols_alloc(connection);
        }
    }

    //! The state bits on which any of \a keysyms sits in \a map.
    quint16 maskOf(const xcb_get_modifier_mapping_reply_t *map, std::initializer_list<xcb_keysym_t> keysyms) const
    {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        quint16 mask = 0;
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
        return mask;
    }

    //! Reads the modifier map and finds each key's bits in it; false when it cannot be read.
    bool readMasks()
    {
        if (!symbols)
            return false;
        const auto map = Xcb::adopt(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
        if (!map)
            return false;
        masks = std::array<quint16, 3>{maskOf(map.get(), {XK_Control_L, XK_Control_R}),
                                       maskOf(map.get(), {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R}), maskOf(map.get(), {XK_Super_L, XK_Super_R})};
        return true;
    }
};

X11ModifierState::X11ModifierState(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->shared = display.requests();
    d->connection = d->shared->get();
    if (d->shared->hasError())
        return;
    // Changes read before this point are in the maps it is about to ask for.
    d->shared->takeEvents();
    d->keyboardChanges = d->shared->keyboardMappingChanges();
    d->modifierChanges = d->shared->modifierMappingChanges();
    d->symbols = xcb_key_symbols_alloc(d->connection);
    if (d->symbols)
        d->root = d->shared->root();
}

X11ModifierState::~X11ModifierState()
{
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
}

bool X11ModifierState::isAnyHeld(quint32 modifiers)
{
    if (modifiers == 0 || d->root == XCB_NONE || xcb_connection_has_error(d->connection))
        return false;
    const auto reply = Xcb::adopt(xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr));
    if (!reply)
        return false;
    // The reply comes after every mapping change made before the query: a layout change that
    // moved Alt is taken in before its bits are tested. The maps are read again only then.
    d->takeInMappingChanges();
    if (!d->masks && !d->readMasks())
        return false;
    quint16 mask = 0;
    if (modifiers & control)
        mask |= (*d->masks)[0];
    if (modifiers & alt)
        mask |= (*d->masks)[1];
    if (modifiers & super)
        mask |= (*d->masks)[2];
    return (reply->mask & mask) != 0;
}
