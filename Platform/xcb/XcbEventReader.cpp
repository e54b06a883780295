// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbEventReader.h"

#include "xcb/XcbReply.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

// Passes events from one connection to a handler. The notifier's read() also reads the socket,
// while the dispatcher's signals only empty xcb's queue; both end in take(), which runs the
// handler per event and afterEvents once per pass.
XcbEventReader::XcbEventReader(xcb_connection_t *connection, Handler handler, std::function<void()> afterEvents, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_handler(std::move(handler))
    , m_afterEvents(std::move(afterEvents))
    , m_notifier(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { read(); });
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { take(xcb_poll_for_queued_event); });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { take(xcb_poll_for_queued_event); });
    }
}

XcbEventReader::~XcbEventReader() = default;

int XcbEventReader::read()
{
    return take(xcb_poll_for_event);
}

void XcbEventReader::setEnabled(bool enabled)
{
    // A broken connection cannot be enabled again, so the reader stays stopped.
    if (enabled && xcb_connection_has_error(m_connection))
        return;
    m_enabled = enabled;
    m_notifier->setEnabled(enabled);
    // What came while disabled may already sit in the queue, out of the notifier's sight.
    if (enabled)
        take(xcb_poll_for_queued_event);
}

int XcbEventReader::take(xcb_generic_event_t *(*next)(xcb_connection_t *))
{
    if (!m_enabled)
        return 0;
    int handled = 0;
    // Tested on every turn because the handler may disable the reader; the remaining events then
    // stay queued.
    while (m_enabled) {
        // Freed at the end of each turn, so a handler must copy whatever it wants to keep.
        const auto event = Xcb::adopt(next(m_connection));
        if (!event)
            break;
        ++handled;
        m_handler(*event);
    }
    if (handled > 0 && m_afterEvents)
        m_afterEvents();
    // Checked last, so events that arrived before the break are still handled. m_enabled is
    // cleared before the signal, so a slot that calls read() gets 0.
    if (m_enabled && xcb_connection_has_error(m_connection)) {
        m_enabled = false;
        m_notifier->setEnabled(false);
        Q_EMIT connectionBroken();
    }
    return handled;
}

#include "moc_XcbEventReader.cpp"
