// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

/*!
 * \brief Another X client for hot-key tests: types on the keyboard through XTest and grabs keys
 * on the root window. Its grabs go when it does.
 */
class XTestKeyboard
{
public:
    XTestKeyboard()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~XTestKeyboard()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        // Release this client's grabs and wait for the server to have done so: a disconnect
        // alone frees them only when the server gets to it, after the next test's request.
        if (!xcb_connection_has_error(m_connection)) {
            xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        }
        xcb_disconnect(m_connection);
    }
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    [[nodiscard]] bool isConnected() const { return m_symbols != nullptr; }
    [[nodiscard]] xcb_connection_t *connection() const { return m_connection; }

    //! The first keycode that produces \a keysym on the current keyboard, or 0.
    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        // The mapping may have changed since the last look.
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(m_symbols, keysym), &std::free);
        return codes ? codes.get()[0] : 0;
    }

    void press(xcb_keycode_t keycode) { fake(XCB_KEY_PRESS, keycode); }
    void release(xcb_keycode_t keycode) { fake(XCB_KEY_RELEASE, keycode); }

    //! Holds the keys of \a modifiers, taps \a key, lets go of the modifiers; returns once the server has it all.
    void tap(const QList<xcb_keysym_t> &modifiers, xcb_keycode_t key)
    {
        for (const xcb_keysym_t modifier : modifiers)
            press(keycode(modifier));
        press(key);
        release(key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            release(keycode(*it));
        sync();
    }

    //! Waits until the server has handled every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    //! Grabs \a keycode with exactly \a modifiers on the root window; 0 or the X error code.
    int grab(xcb_keycode_t keycode, uint16_t modifiers)
    {
        const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(m_connection, cookie), &std::free);
        return error ? error->error_code : 0;
    }

    //! The modifier and lock state of the core keyboard.
    uint16_t modifierState()
    {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr), &std::free);
        return reply ? reply->mask & 0xff : 0;
    }

private:
    void fake(uint8_t type, xcb_keycode_t keycode)
    {
        xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_key_symbols_t *m_symbols = nullptr;
};
