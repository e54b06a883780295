// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <mutex>

/*!
 * \brief One connection to the X server, closed with the last holder.
 *
 * What a client selects, grabs or owns (events on a window, key grabs, a selection, a
 * redirection) belongs to the connection that asked for it, and its events come to that
 * connection alone. A backend that reads events of its own therefore has a connection of its
 * own; backends that only make requests share one. Both come from the XcbDisplay the application
 * hands down, never from here. The only events the shared one gets are those every client gets
 * unasked, keyboard mapping changes, and the errors of requests nobody checked. Whoever reads it
 * calls takeEvents(), which counts the mapping changes and drops the rest, so each holder learns
 * of every change by comparing the counts with those it last saw, whoever read the event.
 */
class XcbConnection
{
public:
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    [[nodiscard]] xcb_connection_t *get() const { return m_connection; }
    [[nodiscard]] int screenNumber() const { return m_screenNumber; }
    //! The root window of the display's default screen; XCB_WINDOW_NONE without one.
    [[nodiscard]] xcb_window_t root() const { return m_root; }
    [[nodiscard]] bool hasError() const;
    //! Connected, with a default screen.
    [[nodiscard]] bool isConnected() const { return !hasError() && m_root != XCB_WINDOW_NONE; }

    //! Reads every event that has arrived: mapping changes are counted, anything else dropped.
    void takeEvents();
    //! Keyboard mapping changes read so far (MappingNotify, request Keyboard).
    [[nodiscard]] quint64 keyboardMappingChanges() const { return m_keyboardChanges; }
    //! Modifier mapping changes read so far (MappingNotify, request Modifier).
    [[nodiscard]] quint64 modifierMappingChanges() const { return m_modifierChanges; }

private:
    friend class XcbDisplay;
    //! A connection of its own to \a display (empty: $DISPLAY); check hasError().
    [[nodiscard]] static std::shared_ptr<XcbConnection> open(const QByteArray &display);
    explicit XcbConnection(const QByteArray &display);

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::mutex m_events;
    std::atomic<quint64> m_keyboardChanges{0};
    std::atomic<quint64> m_modifierChanges{0};
};
