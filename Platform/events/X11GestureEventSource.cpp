// SPDX-License-Identifier: GPL-3.0-or-later
#include "events/X11GestureEventSource.h"

#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbReply.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QNativeGestureEvent>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcEvents, "tavikly.platform.events", QtInfoMsg)

constexpr quint64 capsLockFlag = 0x10000;
constexpr quint64 shiftFlag = 0x20000;
constexpr quint64 controlFlag = 0x40000;
constexpr quint64 optionFlag = 0x80000;
constexpr quint64 commandFlag = 0x100000;

// The swipe events' bits of an XI2 event mask: types 30, 31 and 32 span two mask words.
constexpr std::uint32_t swipeMaskWord0 = (1u << XCB_INPUT_GESTURE_SWIPE_BEGIN) | (1u << XCB_INPUT_GESTURE_SWIPE_UPDATE);
constexpr std::uint32_t swipeMaskWord1 = 1u << (XCB_INPUT_GESTURE_SWIPE_END - 32);

struct SwipeSelection {
    xcb_input_event_mask_t head;
    std::uint32_t words[2];
};

double fromFixed1616(xcb_input_fp1616_t value)
{
    return double(value) / 65536.0;
}

quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= commandFlag;
    return flags;
}

using Handlers = std::map<GestureEventSource::MonitorToken, GestureEventSource::Handler>;

// Handlers may add or remove monitors, so each event goes to a copy of the list.
void dispatch(const Handlers &handlers, const GestureEvent &event)
{
    std::vector<GestureEventSource::Handler> copies;
    copies.reserve(handlers.size());
    for (const auto &entry : handlers)
        copies.push_back(entry.second);
    for (const auto &handler : copies)
        handler(event);
}

// Reads Qt's native gestures on this application's windows and lets every event through.
class NativeGestureFilter final : public QObject
{
public:
    explicit NativeGestureFilter(const Handlers &handlers)
        : m_handlers(handlers)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Widgets and Quick items receive the same event again after the window; take it once.
        if (event->type() != QEvent::NativeGesture || !watched->isWindowType())
            return false;
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        GestureEvent mapped;
        mapped.type = GestureEvent::Type::scrollWheel;
        mapped.modifierFlags = modifierFlagsFromQt(gesture->modifiers());
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            mapped.phase = GestureEvent::Phase::began;
            break;
        case Qt::PanNativeGesture:
            mapped.phase = GestureEvent::Phase::changed;
            mapped.deltaX = gesture->delta().x();
            mapped.deltaY = -gesture->delta().y();
            break;
        case Qt::EndNativeGesture:
            mapped.phase = GestureEvent::Phase::ended;
            break;
        default:
            return false;
        }
        dispatch(m_handlers, mapped);
        return false;
    }

private:
    const Handlers &m_handlers;
};

} // namespace

struct X11GestureEventSource::Private {
    // Its own: the server lets one client at a time select swipes on the root, and the
    // permission probe's test selection must not be this one.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::uint8_t xinputOpcode = 0;
    QString unavailable;
    bool selected = false;
    MonitorToken nextToken = 1;
    Handlers globals;
    Handlers locals;
    std::unique_ptr<XcbEventReader> events;
    std::unique_ptr<NativeGestureFilter> filter;

    void connect(const XcbDisplay &display)
    {
        own = display.openConnection();
        connection = own->get();
        if (own->hasError()) {
            unavailable = QStringLiteral("There is no X display.");
            return;
        }
        if (own->root() == XCB_WINDOW_NONE) {
            unavailable = QStringLiteral("The X display has no screen.");
            return;
        }
        root = own->root();

        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
        if (!extension || !extension->present) {
            unavailable = QStringLiteral("The X server lacks the XInput extension.");
            return;
        }
        xinputOpcode = extension->major_opcode;
        // Announcing 2.4 is also what lets this client select gesture events at all.
        const auto version = Xcb::adopt(xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 4), nullptr));
        if (!version) {
            unavailable = QStringLiteral("The X server did not answer the XInput version query.");
            return;
        }
        if (version->major_version < 2 || (version->major_version == 2 && version->minor_version < 4)) {
            unavailable = QStringLiteral("The X server offers XInput %1.%2; swipe gestures need XInput 2.4.")
                              .arg(version->major_version)
                              .arg(version->minor_version);
        }
    }

    //! Selects the swipe events on the root (or clears that selection); false when the server refused.
    bool select(bool on)
    {
        SwipeSelection selection{};
        selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        selection.head.mask_len = on ? 2 : 0;
        selection.words[0] = swipeMaskWord0;
        selection.words[1] = swipeMaskWord1;
        const auto error = Xcb::adopt(xcb_request_check(
            connection, xcb_input_xi_select_events_checked(connection, root, 1, &selection.head)));
        if (error) {
            if (error->error_code == XCB_ACCESS)
                qCWarning(lcEvents, "Another client already watches trackpad swipes on the root window");
            else
                qCWarning(lcEvents, "The X server refused the trackpad swipe selection (error %d)", error->error_code);
            return false;
        }
        selected = on;
        return true;
    }

    void watchConnection()
    {
        // The reader lives as long as the connection.
        if (!events) {
            events = std::make_unique<XcbEventReader>(connection, [this](const xcb_generic_event_t &event) { handle(event); });
            QObject::connect(events.get(), &XcbEventReader::connectionBroken, events.get(),
                             [] { qCWarning(lcEvents, "Lost the X connection: trackpad swipes are no longer watched"); });
        }
        events->setEnabled(true);
    }

    void handle(const xcb_generic_event_t &event)
    {
        if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
        if (generic.extension != xinputOpcode)
            return;
        const auto &swipe = reinterpret_cast<const xcb_input_gesture_swipe_begin_event_t &>(event);
        GestureEvent mapped;
        mapped.type = GestureEvent::Type::scrollWheel;
        mapped.modifierFlags = modifierFlagsFromX11(swipe.mods.effective);
        mapped.deltaX = fromFixed1616(swipe.delta_x);
        mapped.deltaY = -fromFixed1616(swipe.delta_y);
        switch (generic.event_type) {
        case XCB_INPUT_GESTURE_SWIPE_BEGIN:
            mapped.phase = GestureEvent::Phase::began;
            break;
        case XCB_INPUT_GESTURE_SWIPE_UPDATE:
            mapped.phase = GestureEvent::Phase::changed;
            break;
        case XCB_INPUT_GESTURE_SWIPE_END:
            mapped.phase = swipe.flags & XCB_INPUT_GESTURE_SWIPE_EVENT_FLAGS_GESTURE_SWIPE_CANCELLED ? GestureEvent::Phase::cancelled
                                                                                                     : GestureEvent::Phase::ended;
            break;
        default:
            return;
        }
        dispatch(globals, mapped);
    }

    //! Tells the server to stop when no global monitor is left; nothing to do while one remains.
    void releaseRootIfUnused()
    {
        if (!globals.empty() || !selected)
            return;
        select(false);
        if (events)
            events->setEnabled(false);
        // Events still queued belong to the removed monitors.
        while (xcb_generic_event_t *raw = xcb_poll_for_event(connection))
            std::free(raw);
    }
};

X11GestureEventSource::X11GestureEventSource(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->connect(display);
    if (!d->unavailable.isEmpty())
        qCInfo(lcEvents, "Trackpad swipes over other applications are not watched: %s", qUtf8Printable(d->unavailable));
}

X11GestureEventSource::~X11GestureEventSource()
{
    d->globals.clear();
    if (d->connection && !xcb_connection_has_error(d->connection))
        d->releaseRootIfUnused();
    d->events.reset();
    if (d->filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(d->filter.get());
    d->filter.reset();
}

GestureEventSource::MonitorToken X11GestureEventSource::addGlobalMonitor(Handler handler)
{
    if (!d->unavailable.isEmpty() || !handler)
        return 0;
    if (!d->selected && !d->select(true))
        return 0;
    d->watchConnection();
    const MonitorToken token = d->nextToken++;
    d->globals.emplace(token, std::move(handler));
    return token;
}

GestureEventSource::MonitorToken X11GestureEventSource::addLocalMonitor(Handler handler)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !handler)
        return 0;
    if (!d->filter) {
        d->filter = std::make_unique<NativeGestureFilter>(d->locals);
        application->installEventFilter(d->filter.get());
    }
    const MonitorToken token = d->nextToken++;
    d->locals.emplace(token, std::move(handler));
    return token;
}

void X11GestureEventSource::removeMonitor(MonitorToken token)
{
    if (d->globals.erase(token)) {
        d->releaseRootIfUnused();
        return;
    }
    if (d->locals.erase(token) && d->locals.empty() && d->filter) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(d->filter.get());
        d->filter.reset();
    }
}

quint64 X11GestureEventSource::modifierFlags() const
{
    if (d->root == XCB_WINDOW_NONE || xcb_connection_has_error(d->connection))
        return 0;
    const auto pointer = Xcb::adopt(xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr));
    return pointer ? modifierFlagsFromX11(pointer->mask) : 0;
}

QString X11GestureEventSource::unavailableReason() const
{
    return d->unavailable;
}

bool X11GestureEventSource::holdsRootSelection() const
{
    if (d->root == XCB_WINDOW_NONE || xcb_connection_has_error(d->connection) || !d->xinputOpcode)
        return false;
    const auto selected = Xcb::adopt(xcb_input_xi_get_selected_events_reply(
        d->connection, xcb_input_xi_get_selected_events(d->connection, d->root), nullptr));
    if (!selected)
        return false;
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); masks.rem;
         xcb_input_event_mask_next(&masks)) {
        const std::uint32_t *words = xcb_input_event_mask_mask(masks.data);
        const int length = masks.data->mask_len;
        const bool early = length > 0 && (words[0] & swipeMaskWord0);
        const bool late = length > 1 && (words[1] & swipeMaskWord1);
        if (early || late)
            return true;
    }
    return false;
}

quint64 X11GestureEventSource::modifierFlagsFromX11(quint32 mask)
{
    quint64 flags = 0;
    if (mask & XCB_MOD_MASK_SHIFT)
        flags |= shiftFlag;
    if (mask & XCB_MOD_MASK_LOCK)
        flags |= capsLockFlag;
    if (mask & XCB_MOD_MASK_CONTROL)
        flags |= controlFlag;
    if (mask & XCB_MOD_MASK_1)
        flags |= optionFlag;
    if (mask & XCB_MOD_MASK_4)
        flags |= commandFlag;
    return flags;
}
