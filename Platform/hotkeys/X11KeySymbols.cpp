// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/X11KeySymbols.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeySymbols, "tavikly.platform.hotkeys", QtInfoMsg)

struct X11KeySymbols::Private {
    std::shared_ptr<XcbConnection> shared;
    xcb_key_symbols_t *symbols = nullptr;
    //! The keyboard mapping changes the symbols were made after.
    quint64 keyboardChanges = 0;

    // Mapping changes reach every client unasked; the symbols are made anew before they are read
    // (a refresh would keep a map asked for before the change and not yet read).
    void takeInMappingChanges()
    {
        shared->takeEvents();
        if (shared->keyboardMappingChanges() == keyboardChanges)
            return;
        keyboardChanges = shared->keyboardMappingChanges();
        xcb_key_symbols_free(symbols);
        symbols = xcb_key_symbols_alloc(shared->get());
    }
};

X11KeySymbols::X11KeySymbols(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->shared = display.requests();
    if (d->shared->hasError()) {
        qCInfo(lcKeySymbols, "No X display: pressed keys cannot be named");
        return;
    }
    // Changes read before this point are in the map it is about to ask for.
    d->shared->takeEvents();
    d->keyboardChanges = d->shared->keyboardMappingChanges();
    d->symbols = xcb_key_symbols_alloc(d->shared->get());
}

X11KeySymbols::~X11KeySymbols()
{
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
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
    xcb_bell(d->shared->get(), 0);
    xcb_flush(d->shared->get());
}
