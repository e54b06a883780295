// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/XTestKeystrokePoster.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbReply.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeystrokes, "tavikly.platform.windowserver")

namespace
{
constexpr xcb_keysym_t controlLeft = 0xffe3; // XK_Control_L
constexpr xcb_keysym_t lowercaseV = 0x0076;  // XK_v
} // namespace

struct XTestKeystrokePoster::Private {
    std::shared_ptr<XcbConnection> shared;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t *symbols = nullptr;
    //! The keyboard mapping changes the symbols were made after.
    quint64 keyboardChanges = 0;
    bool available = false;

    /*!
     * Takes in every mapping change the server made before now: the round trip brings in the
     * notices it sent before, which reach every client unasked. Cheaper than reading the whole
     * keyboard map at every paste.
     */
    void takeInMappingChanges()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        shared->takeEvents();
        // Made anew rather than refreshed: a refresh keeps a map asked for before the change
        // and not yet read.
        if (shared->keyboardMappingChanges() != keyboardChanges) {
            keyboardChanges = shared->keyboardMappingChanges();
            xcb_key_symbols_free(symbols);
            symbols = xcb_key_symbols_alloc(connection);
        }
    }

    //! The first key that gives \a keysym on the keyboard as last taken in, or 0.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        if (!symbols)
            return 0;
        const auto codes = Xcb::adopt(xcb_key_symbols_get_keycode(symbols, keysym));
        const xcb_keycode_t code = codes ? codes.get()[0] : 0;
        return code == XCB_NO_SYMBOL ? 0 : code;
    }

    void fake(uint8_t type, xcb_keycode_t code) const
    {
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    }
};

XTestKeystrokePoster::XTestKeystrokePoster()
    : XTestKeystrokePoster(XcbConnection::shared())
{
}

XTestKeystrokePoster::XTestKeystrokePoster(std::shared_ptr<XcbConnection> connection)
    : d(std::make_unique<Private>())
{
    d->shared = std::move(connection);
    d->connection = d->shared->get();
    if (d->shared->hasError())
        return;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(d->connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        qCWarning(lcKeystrokes, "The X server has no XTest extension; paste-back only copies");
        return;
    }
    if (d->shared->root() == XCB_WINDOW_NONE)
        return;
    d->root = d->shared->root();
    // Changes read before this point are in the map it is about to ask for.
    d->shared->takeEvents();
    d->keyboardChanges = d->shared->keyboardMappingChanges();
    d->symbols = xcb_key_symbols_alloc(d->connection);
    d->available = d->symbols != nullptr;
}

XTestKeystrokePoster::~XTestKeystrokePoster()
{
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
}

bool XTestKeystrokePoster::isAvailable() const
{
    return d->available;
}

void XTestKeystrokePoster::postPaste()
{
    if (!d->available)
        return;
    // The keymap as it is now: the user may have switched layouts since the last paste.
    d->takeInMappingChanges();
    const xcb_keycode_t control = d->keycode(controlLeft);
    const xcb_keycode_t v = d->keycode(lowercaseV);
    if (!control || !v)
        return;
    d->fake(XCB_KEY_PRESS, control);
    d->fake(XCB_KEY_PRESS, v);
    d->fake(XCB_KEY_RELEASE, v);
    d->fake(XCB_KEY_RELEASE, control);
    xcb_flush(d->connection);
}
