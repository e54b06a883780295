// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: how the X11 backends with connections of their own read their events.

#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

/*!
 * \brief Hands each event of one connection to a handler, on the event loop of the thread that
 * made the reader, as soon as the connection has it.
 *
 * A socket notifier alone misses events: whatever the connection reads while it waits for a
 * reply, or while a flush waits for the socket, goes into xcb's queue, and the socket then shows
 * nothing more until the next event. So the queue is also read before the loop sleeps and as it
 * wakes; that takes no system call.
 *
 * A broken connection stops the reader: it reports that once and reads no more.
 */
class XcbEventReader : public QObject
{
    Q_OBJECT
public:
    //! Sees each event; the reader frees it afterwards.
    using Handler = std::function<void(const xcb_generic_event_t &event)>;

    /*!
     * Reads \a connection, which must outlive the reader. \a afterEvents runs after each pass
     * that handled at least one event: a handler that gathers a pass's events acts there once.
     */
    XcbEventReader(xcb_connection_t *connection, Handler handler, std::function<void()> afterEvents = {}, QObject *parent = nullptr);
    ~XcbEventReader() override;

    //! Reads now what the connection holds, from the socket too; nothing while disabled.
    //! Returns how many events were handled.
    int read();

    //! A disabled reader leaves events where they are, and reads them once enabled again.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

Q_SIGNALS:
    //! The connection broke: the reader has stopped for good.
    void connectionBroken();

private:
    int take(xcb_generic_event_t *(*next)(xcb_connection_t *));

    xcb_connection_t *m_connection;
    Handler m_handler;
    std::function<void()> m_afterEvents;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_enabled = true;
};
