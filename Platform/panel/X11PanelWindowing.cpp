// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/X11PanelWindowing.h"

#include "panel/X11HoverStrip.h"

#include "windowserver/Compositor.h"
#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbReply.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
// Works on Qt's windows through an X connection of its own and turns what the server reports there
// into signals. The constructor settles once whether this can work: it sets the available flag
// only after the connection, XFixes 2, the atoms and the event selections are in place, and the
// public methods test that flag before they touch the display. Events go through handle(), which
// only raises flags, and then tell(), which clears them and emits. XCB buffers requests, so each
// path that changes something ends with a flush.
Q_LOGGING_CATEGORY(lcPanel, "tavikly.platform.panel")

enum Atom {
    netWmState,
    stateAbove,
    stateSticky,
    stateSkipTaskbar,
    stateSkipPager,
    netWmDesktop,
    netActiveWindow,
    xdndSelection,
    atomCount
};
// Private::atoms is filled from this list and indexed by Atom, so both must keep the same order:
// stateSticky is 2 and has to stay the third name here.
const std::vector<const char *> atomNames{"_NET_WM_STATE",      "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                                          "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_DESKTOP",
                                          "_NET_ACTIVE_WINDOW", "XdndSelection"};
// The EWMH value for a window shown on every desktop, used both in the property and in the
// request.
constexpr uint32_t allDesktops = 0xFFFFFFFF;
// Adding is idempotent where toggling is not, so a repeated setPanelStates() cannot switch a state
// off.
constexpr uint32_t netWmStateAdd = 1;
//! Requests from a pager or the user's hand: window managers honour them without a focus-stealing check.
constexpr uint32_t sourcePager = 2;
} // namespace

struct X11PanelWindowing::Private {
    X11PanelWindowing *q = nullptr;
    //! The display strips are made over; outlives the windowing (the application holds both).
    const XcbDisplay *xcbDisplay = nullptr;
    // Its own: selection and RandR notices come to the connection that asked for them.
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    // Indexed by Atom. Empty until the constructor has passed its XFixes check, hence the test of
    // available before any lookup.
    std::vector<xcb_atom_t> atoms;
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;
    // The server assigns extension event codes at run time, so each code is this base plus the
    // extension's own offset.
    uint8_t xfixesEventBase = 0;
    // Zero means RandR is not used; handle() must test for that before adding offsets, or core
    // events could match.
    uint8_t randrEventBase = 0;
    bool available = false;
    // The state last told; tell() compares against it, so only a real change is signalled.
    bool compositor = false;
    std::unique_ptr<XcbEventReader> events;

    // EWMH requests go to the root window with both substructure masks, which is where the window
    // manager listens; about only names the window concerned. Nothing is flushed here, so a caller
    // can send several messages and flush once.
    void sendToRoot(xcb_window_t about, xcb_atom_t type, const std::array<uint32_t, 5> &data) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = about;
        event.type = type;
        for (size_t i = 0; i < data.size(); ++i)
            event.data.data32[i] = data[i];
        xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }

    // No list and an empty list are opposites: std::nullopt removes the shape and gives the window
    // back its default one, while an empty list makes an empty region, leaving nothing of the
    // window for that kind.
    void setShape(xcb_window_t target, xcb_shape_kind_t kind, const std::optional<std::vector<xcb_rectangle_t>> &rects) const
    {
        if (!rects) {
            xcb_xfixes_set_window_shape_region(connection, target, kind, 0, 0, XCB_XFIXES_REGION_NONE);
            xcb_flush(connection);
            return;
        }
        const xcb_xfixes_region_t region = xcb_generate_id(connection);
        xcb_xfixes_create_region(connection, region, uint32_t(rects->size()), rects->data());
        xcb_xfixes_set_window_shape_region(connection, target, kind, 0, 0, region);
        // The server has copied the region into the window's shape by the time it handles this
        // request, so the region can go at once and no id has to be kept.
        xcb_xfixes_destroy_region(connection, region);
        xcb_flush(connection);
    }

    // A pass's notices are gathered, so a burst of them asks and tells once.
    bool compositorNotice = false;
    bool dragNotice = false;
    bool screenNotice = false;

    void handle(const xcb_generic_event_t &event)
    {
        // The top bit only marks events sent by another client with SendEvent; without the mask
        // those would match no type.
        const uint8_t type = event.response_type & 0x7f;
        if (type == xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto &notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t &>(event);
            // A drag source takes XdndSelection as the drag begins. A notice with no owner is the
            // selection being given up, which is not a start.
            if (notice.selection == compositorSelection)
                compositorNotice = true;
            else if (notice.selection == atoms[xdndSelection] && notice.owner != XCB_WINDOW_NONE)
                dragNotice = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            // The root window is reconfigured whenever the screen size or a monitor changes.
            screenNotice = screenNotice || reinterpret_cast<const xcb_configure_notify_event_t &>(event).window == root;
        } else if (randrEventBase != 0
                   && (type == randrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEventBase + XCB_RANDR_NOTIFY)) {
            screenNotice = true;
        }
    }

    void tell()
    {
        // Each flag is cleared before its signal goes out, so a notice that arrives while a slot
        // runs is kept for the next pass instead of being wiped afterwards.
        if (std::exchange(compositorNotice, false)) {
            // The present state is asked for rather than pieced together from notices: when one
            // compositor quits and another takes over within a burst, running is still true,
            // equals the stored value, and nothing is emitted.
            const bool running = Compositor::isRunning(connection, display->screenNumber());
            if (running != compositor) {
                // Stored before the signal, so a slot calling isCompositorRunning() already gets
                // the new value.
                compositor = running;
                Q_EMIT q->compositorChanged(running);
            }
        }
        if (std::exchange(dragNotice, false))
            Q_EMIT q->dragStarted();
        if (std::exchange(screenNotice, false))
            Q_EMIT q->screensChanged();
    }
};

X11PanelWindowing::X11PanelWindowing(const XcbDisplay &display, QObject *parent)
    : PanelWindowing(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    // The windows it works on are Qt's: on another platform (offscreen) their ids name nothing on
    // the display, and asking the display about them would only disturb its other windows.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || QGuiApplication::platformName() != QLatin1String("xcb")) {
        qCInfo(lcPanel, "Qt's windows are not X11 windows here; the surface panel is not shaped");
        return;
    }
    d->display = display.openConnection();
    d->connection = d->display->get();
    if (!d->display->isConnected()) {
        qCWarning(lcPanel, "No X display; the surface panel is not shaped");
        return;
    }
    d->root = d->display->root();
    Xcb::askAboutExtensions(d->connection, {&xcb_randr_id, &xcb_xfixes_id});
    const Xcb::RandrVersionCookie randr = Xcb::requestRandrVersion(d->connection);
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(d->connection, &xcb_xfixes_id);
    // One point in time bounds both version replies together, so a slow server holds the
    // constructor for about two seconds, not two for each question.
    const auto deadline = Xcb::Clock::now() + std::chrono::seconds(2);
    // XFixes wants the client to state its version before other requests, and regions and window
    // shapes came with version 2. A missing extension becomes a null reply, so the next test
    // covers absence, no answer and an old version alike.
    auto version = xfixes && xfixes->present
        ? Xcb::await<xcb_xfixes_query_version_reply_t>(d->connection, xcb_xfixes_query_version(d->connection, 2, 0), deadline)
        : Xcb::adopt<xcb_xfixes_query_version_reply_t>(nullptr);
    if (!version || version->major_version < 2) {
        qCWarning(lcPanel, "The X server has no XFixes 2; the surface panel is not shaped");
        return;
    }
    d->xfixesEventBase = xfixes->first_event;
    // When this fails the base stays zero, and screen changes are still noticed through the root
    // window's ConfigureNotify.
    if (Xcb::hasMonitors(d->connection, randr, deadline))
        d->randrEventBase = Xcb::randrFirstEvent(d->connection);
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    d->compositorSelection = Compositor::selection(d->connection, d->display->screenNumber());

    // The window owner notices are selected on.
    d->window = xcb_generate_id(d->connection);
    // Never mapped: it only gives the selection notices a window to be addressed to.
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, d->window, d->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // A compositor that crashes does not release its selection itself, so the loss of its window
    // or of its connection has to be watched too, not just a new owner.
    const uint32_t ownerEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    if (d->compositorSelection != XCB_ATOM_NONE)
        xcb_xfixes_select_selection_input(d->connection, d->window, d->compositorSelection, ownerEvents);
    xcb_xfixes_select_selection_input(d->connection, d->window, d->atoms[xdndSelection],
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    // Event masks are kept per client, so this does not replace what others selected on the root
    // window.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &rootEvents);
    if (d->randrEventBase != 0)
        xcb_randr_select_input(d->connection, d->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    xcb_flush(d->connection);
    // Asked only after the selection notices were requested: a compositor starting in between
    // shows up in this answer or in a notice. In the reverse order it could be missed.
    d->compositor = Compositor::isRunning(d->connection, d->display->screenNumber());
    d->xcbDisplay = &display;
    d->available = true;
    // Created last, because its callbacks use the atoms, event bases and compositor state set
    // above.
    d->events = std::make_unique<XcbEventReader>(
        d->connection, [this](const xcb_generic_event_t &event) { d->handle(event); }, [this] { d->tell(); });
}

X11PanelWindowing::~X11PanelWindowing()
{
    // The reader goes first, since its callbacks use Private and the connection that the lines
    // below still work on.
    d->events.reset();
    if (d->available) {
        xcb_destroy_window(d->connection, d->window);
        xcb_flush(d->connection);
    }
}

bool X11PanelWindowing::isAvailable() const
{
    return d->available;
}

void X11PanelWindowing::setPanelStates(WId window)
{
    // Both ways of asking are used on each call, the properties for a window not yet mapped and
    // the messages for a mapped one, because the method does not find out which case it has.
    if (!d->available || window == 0)
        return;
    const auto target = xcb_window_t(window);
    const std::array<xcb_atom_t, 4> states{d->atoms[stateAbove], d->atoms[stateSticky], d->atoms[stateSkipTaskbar],
                                           d->atoms[stateSkipPager]};
    // Read at mapping: what the window already asks for is kept.
    auto current = Xcb::adopt(xcb_get_property_reply(
        d->connection, xcb_get_property(d->connection, false, target, d->atoms[netWmState], XCB_ATOM_ATOM, 0, 64), nullptr));
    std::vector<xcb_atom_t> wanted;
    // A window without the property gives format 0, and the list then starts empty.
    if (current && current->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(current.get()));
        // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
        wanted.assign(values, values + xcb_get_property_value_length(current.get()) / 4);
    }
    // Only missing states are appended, so a window already asking for ABOVE and one foreign state
    // ends with five atoms and no duplicate.
    for (xcb_atom_t state : states) {
        if (std::find(wanted.begin(), wanted.end(), state) == wanted.end())
            wanted.push_back(state);
    }
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, target, d->atoms[netWmState], XCB_ATOM_ATOM, 32,
                        uint32_t(wanted.size()), wanted.data());
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, target, d->atoms[netWmDesktop], XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    // Once mapped, the window manager owns those properties and takes requests instead.
    d->sendToRoot(target, d->atoms[netWmState], {netWmStateAdd, states[0], states[1], sourcePager, 0});
    // One _NET_WM_STATE message carries at most two states, so the four need two messages.
    d->sendToRoot(target, d->atoms[netWmState], {netWmStateAdd, states[2], states[3], sourcePager, 0});
    d->sendToRoot(target, d->atoms[netWmDesktop], {allDesktops, sourcePager, 0, 0, 0});
    xcb_flush(d->connection);
}

void X11PanelWindowing::setInputShape(WId window, const QList<QRect> &rects)
{
    if (!d->available || window == 0)
        return;
    std::vector<xcb_rectangle_t> list;
    for (const QRect &rect : rects) {
        // Skipping empty rectangles also keeps negative sizes from wrapping: a width of -1 would
        // become 65535. If none is left, the window takes no pointer input and clicks reach what
        // lies below.
        if (!rect.isEmpty())
            list.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    }
    d->setShape(xcb_window_t(window), XCB_SHAPE_SK_INPUT, list);
}

void X11PanelWindowing::setBoundingShape(WId window, const std::optional<QRegion> &region)
{
    if (!d->available || window == 0)
        return;
    if (!region) {
        d->setShape(xcb_window_t(window), XCB_SHAPE_SK_BOUNDING, std::nullopt);
        return;
    }
    std::vector<xcb_rectangle_t> list;
    // A QRegion holds no empty rectangles, so no filter is needed here.
    for (const QRect &rect : *region)
        list.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    d->setShape(xcb_window_t(window), XCB_SHAPE_SK_BOUNDING, list);
}

bool X11PanelWindowing::isCompositorRunning() const
{
    return d->available && d->compositor;
}

WId X11PanelWindowing::activeWindow() const
{
    if (!d->available)
        return 0;
    auto reply = Xcb::adopt(xcb_get_property_reply(
        d->connection, xcb_get_property(d->connection, false, d->root, d->atoms[netActiveWindow], XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // The length is in bytes, so this asks for one whole window id. A window manager may also
    // store None when nothing is active, which comes out as the same 0.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

void X11PanelWindowing::activate(WId window)
{
    if (!d->available || window == 0)
        return;
    // Qt's own connection may still hold the window's new focus hint: the window manager must
    // read it before the request, or it takes the window for one that refuses the focus.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The answer itself is of no use: its arrival proves that the server has handled everything
    // sent earlier on Qt's connection. Requests on two connections have no order between them
    // otherwise.
    if (xcb_connection_t *qt = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    d->sendToRoot(xcb_window_t(window), d->atoms[netActiveWindow], {sourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(d->connection);
}

bool X11PanelWindowing::isPointerButtonHeld() const
{
    if (!d->available)
        return false;
    auto reply = Xcb::adopt(xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr));
    // The mask holds modifier keys as well, so a held Shift or an active Caps Lock must be
    // filtered out.
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
        | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return reply && (reply->mask & buttons) != 0;
}

std::unique_ptr<HoverStrip> X11PanelWindowing::makeHoverStrip()
{
    if (!d->available)
        return nullptr;
    // The strip opens a connection of its own, which can fail separately, so a non-null strip may
    // still report that it is not available.
    return std::make_unique<X11HoverStrip>(*d->xcbDisplay);
}

#include "moc_X11PanelWindowing.cpp"
