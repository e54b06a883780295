// SPDX-License-Identifier: GPL-3.0-or-later
// X11Fixture: changes to other clients' windows and pointer clicks, as another client makes them.
#include "X11Fixture.h"

#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace
{
// Changes other clients' windows and plays pointer input through XTest, all on the fixture's own X
// connection. Requests are queued in order and each method ends in sync(), so the server has
// processed them before the caller goes on. That covers the server only: a window manager or
// client may react later, which is why turnTo() polls for the result.
constexpr uint8_t leftButton = 1;
constexpr uint8_t rightButton = 3;
constexpr uint8_t wheelUp = 4;
constexpr uint8_t wheelDown = 5;
} // namespace

void X11Fixture::setWindowClass(xcb_window_t window, const QString &instance, const QString &className) const
{
    // Two NUL-terminated strings: instance, then class.
    const QByteArray value = instance.toLatin1() + '\0' + className.toLatin1() + '\0';
    // The length counts both terminators: instance "a" and class "B" give 4 bytes.
    xcb_icccm_set_wm_class(m_connection, window, uint32_t(value.size()), value.constData());
    sync();
}

void X11Fixture::setWindowType(xcb_window_t window, const char *type) const
{
    const xcb_atom_t value = atom(type);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &value);
    sync();
}

void X11Fixture::destroyWindow(xcb_window_t window) const
{
    xcb_destroy_window(m_connection, window);
    sync();
}

void X11Fixture::clickAt(QPoint position) const
{
    // Detail 0 makes the motion absolute, relative to the root. The button events carry no
    // position and act wherever the pointer is, so the motion must come first.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(position.x()), int16_t(position.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, leftButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, leftButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void X11Fixture::rightClickAt(QPoint position) const
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(position.x()), int16_t(position.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, rightButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, rightButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void X11Fixture::pressAt(QPoint position) const
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(position.x()), int16_t(position.y()), 0);
    // No release follows, so the button stays down on the server until releaseButton() is called.
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, leftButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void X11Fixture::releaseButton() const
{
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, leftButton, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void X11Fixture::movePointerTo(QPoint position) const
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(position.x()), int16_t(position.y()), 0);
    sync();
}

void X11Fixture::scrollAt(QPoint position, int notches) const
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(position.x()), int16_t(position.y()), 0);
    // The sign picks the button and the magnitude the number of clicks: -2 sends two press and
    // release pairs of button 4. Zero only moves the pointer.
    const uint8_t button = notches > 0 ? wheelDown : wheelUp;
    for (int i = 0; i < std::abs(notches); ++i) {
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    sync();
}

bool X11Fixture::turnTo(xcb_window_t window) const
{
    // Waiting first avoids a needless click, which the client would receive as real input.
    if (waitFor([&] { return activeWindow() == window; }, std::chrono::seconds(3)))
        return true;
    const std::optional<QRect> windowFrame = frame(window);
    if (!windowFrame)
        return false;
    // The click lands on whatever is topmost at the frame's centre, so a window covered there may
    // not get it.
    clickAt(windowFrame->center());
    return waitFor([&] { return activeWindow() == window; });
}

void X11Fixture::sync() const
{
    // The focus itself is discarded. The server handles a connection's requests in order, so this
    // reply arrives only after all earlier ones are processed.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
