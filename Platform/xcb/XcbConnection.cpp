// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbConnection.h"

#include "xcb/XcbWindows.h"

#include <cstdlib>

// Owns one xcb connection from connect to disconnect and counts the mapping changes that pass
// through it. xcb_connect returns an object even when it fails, so callers test hasError(); the
// root is looked up only on success.
XcbConnection::XcbConnection(const QByteArray &display)
    : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &m_screenNumber))
{
    if (!xcb_connection_has_error(m_connection))
        m_root = Xcb::defaultRoot(m_connection, m_screenNumber);
}

XcbConnection::~XcbConnection()
{
    // Even a connection that failed is an allocation of xcb's.
    xcb_disconnect(m_connection);
}

std::shared_ptr<XcbConnection> XcbConnection::open(const QByteArray &display)
{
    // std::make_shared cannot reach the private constructor.
    return std::shared_ptr<XcbConnection>(new XcbConnection(display));
}

bool XcbConnection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

void XcbConnection::takeEvents()
{
    const std::lock_guard lock(m_events);
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask removes the bit that marks events sent by another client, so those count too.
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            const auto request = reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request;
            if (request == XCB_MAPPING_KEYBOARD)
                ++m_keyboardChanges;
            else if (request == XCB_MAPPING_MODIFIER)
                ++m_modifierChanges;
        }
        std::free(event);
    }
}
