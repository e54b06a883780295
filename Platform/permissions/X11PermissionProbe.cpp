// SPDX-License-Identifier: GPL-3.0-or-later
#include "permissions/X11PermissionProbe.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// Answers what the X server and the window manager currently offer by asking them over the
// display's request connection. Each question starts at connection(), which hands out the cached
// connection, replaces a broken one or gives null, so each has an answer for having no display.
// The shortfall methods return a phrase, empty when nothing is missing; the window manager and
// Composite yes/no checks are derived from that phrase and cannot disagree with it. Only the
// XInput version is remembered, and it goes away with its connection. The swipe test relies on
// that version having been announced first.
Q_LOGGING_CATEGORY(lcPermissions, "tavikly.platform.permissions", QtWarningMsg)

struct X11PermissionProbe::Connection {
    //! The display's request connection: the probe selects nothing that stays.
    std::shared_ptr<XcbConnection> held;
    // Taken from the held connection, so it must not be used after that one is released.
    xcb_connection_t *xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The XInput version the server agreed to for this connection, asked once.
    std::optional<std::pair<int, int>> inputVersion;

    xcb_atom_t atom(const char *name) const { return Xcb::internAtom(xcb, name); }

    // The 32-bit values of a property of \a window, or none when it is absent or of another type.
    std::optional<std::vector<uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        if (property == XCB_ATOM_NONE)
            return std::nullopt;
        auto reply = Xcb::adopt(xcb_get_property_reply(xcb, Xcb::getProperty(xcb, window, property, type, 4096), nullptr));
        return Xcb::cardinals(reply.get(), type);
    }

    // Gives the first value only. The result may still be XCB_WINDOW_NONE, which callers have to
    // check for themselves.
    std::optional<xcb_window_t> window(xcb_window_t owner, const char *property) const
    {
        const auto values = cardinals(owner, atom(property), XCB_ATOM_WINDOW);
        if (!values || values->empty())
            return std::nullopt;
        return values->front();
    }
};

X11PermissionProbe::X11PermissionProbe(std::optional<XcbDisplay> display)
    : m_display(std::move(display))
{
}

X11PermissionProbe::~X11PermissionProbe() = default;

// The returned pointer is good until a later call finds the connection broken and replaces it, so
// callers fetch it anew instead of keeping it. A failed attempt is not remembered; the next call
// tries again.
X11PermissionProbe::Connection *X11PermissionProbe::connection()
{
    // An XCB connection never recovers from an error, so it is dropped, and the remembered XInput
    // version with it.
    if (m_connection && !xcb_connection_has_error(m_connection->xcb))
        return m_connection.get();
    m_connection.reset();
    if (!m_display || m_display->name().isEmpty())
        return nullptr;
    auto fresh = std::make_unique<Connection>();
    fresh->held = m_display->requests();
    fresh->xcb = fresh->held->get();
    if (fresh->held->hasError()) {
        qCDebug(lcPermissions) << "no X11 display to probe";
        return nullptr;
    }
    if (fresh->held->root() == XCB_WINDOW_NONE)
        return nullptr;
    fresh->root = fresh->held->root();
    // Stored only after every check has passed, so a cached connection always has a usable root
    // window.
    m_connection = std::move(fresh);
    return m_connection.get();
}

bool X11PermissionProbe::displayAvailable()
{
    return connection() != nullptr;
}

bool X11PermissionProbe::ewmhActiveWindowSupported()
{
    return windowManagerShortfall().isEmpty();
}

QString X11PermissionProbe::windowManagerShortfall()
{
    Connection *c = connection();
    if (!c)
        return QStringLiteral("no X11 display is available");
    // The check window must point at itself, or the property is a dead manager's leftover.
    const auto check = c->window(c->root, "_NET_SUPPORTING_WM_CHECK");
    // Both sides of the last comparison are optionals: if the check window is gone or lacks the
    // property, the empty result differs from the window read from the root, and the manager
    // counts as absent.
    if (!check || *check == XCB_WINDOW_NONE || c->window(*check, "_NET_SUPPORTING_WM_CHECK") != check)
        return QStringLiteral("no EWMH window manager runs on this display");
    const xcb_atom_t active = c->atom("_NET_ACTIVE_WINDOW");
    const auto supported = c->cardinals(c->root, c->atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!supported || active == XCB_ATOM_NONE || std::find(supported->begin(), supported->end(), active) == supported->end())
        return QStringLiteral("the window manager does not publish the active window (_NET_ACTIVE_WINDOW)");
    return {};
}

// Looks at this moment rather than at what the manager supports: it is false whenever no window is
// active, even under a manager that publishes the property.
bool X11PermissionProbe::activeWindowReadable()
{
    Connection *c = connection();
    if (!c)
        return false;
    const auto active = c->window(c->root, "_NET_ACTIVE_WINDOW");
    return active && *active != XCB_WINDOW_NONE;
}

bool X11PermissionProbe::compositeAvailable()
{
    return compositeShortfall().isEmpty();
}

QString X11PermissionProbe::compositeShortfall()
{
    Connection *c = connection();
    if (!c)
        return QStringLiteral("no X11 display is available");
    // This data belongs to the XCB connection and must not be freed, unlike the replies, which are
    // adopted.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c->xcb, &xcb_composite_id);
    if (!extension || !extension->present)
        return QStringLiteral("the X server has no Composite extension");
    // 0.1 is turned down, while 0.2 and any 1.x pass. No reply at all is reported like a version
    // that is too old.
    auto version = Xcb::adopt(xcb_composite_query_version_reply(c->xcb, xcb_composite_query_version(c->xcb, 0, 2), nullptr));
    if (!version || (version->major_version == 0 && version->minor_version < 2))
        return QStringLiteral("the X server's Composite extension is older than 0.2");
    return {};
}

CapturableWindowCount X11PermissionProbe::clientWindowCount()
{
    Connection *c = connection();
    if (!c)
        return {std::nullopt, QStringLiteral("No X11 display is available.")};
    const auto clients = c->cardinals(c->root, c->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // A missing list is an error, not a count of zero.
    if (!clients)
        return {std::nullopt, QStringLiteral("The window manager does not list its windows.")};
    const xcb_atom_t typeAtom = c->atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = c->atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    int count = 0;
    // Costs a round trip per window. A window whose type cannot be read is counted; only one that
    // declares itself a desktop is left out, so three listed windows with one desktop among them
    // give 2.
    for (const uint32_t window : *clients) {
        const auto types = c->cardinals(window, typeAtom, XCB_ATOM_ATOM);
        const bool desktop = types && std::find(types->begin(), types->end(), desktopType) != types->end();
        if (!desktop)
            ++count;
    }
    return {count, {}};
}

bool X11PermissionProbe::gesturesAvailable()
{
    Connection *c = connection();
    if (!c)
        return false;
    if (!c->inputVersion) {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c->xcb, &xcb_input_id);
        if (!extension || !extension->present) {
            c->inputVersion = std::pair(0, 0);
        } else {
            // Announcing 2.4 is also what lets this connection select gesture events.
            auto version = Xcb::adopt(xcb_input_xi_query_version_reply(c->xcb, xcb_input_xi_query_version(c->xcb, 2, 4), nullptr));
            c->inputVersion = version ? std::pair<int, int>(version->major_version, version->minor_version) : std::pair(0, 0);
        }
    }
    // Pairs compare by major number first, so 2.4 and 3.0 pass and 2.3 does not. A missing
    // extension or failed query was recorded as 0.0, which fails here without being asked again on
    // this connection.
    return *c->inputVersion >= std::pair(2, 4);
}

// Goes from the broadest lack to the narrowest, so a failed selection is put down to another
// program only once the display and the XInput version are known to be there.
QString X11PermissionProbe::gesturesShortfall()
{
    if (!connection())
        return QStringLiteral("no X11 display is available");
    if (!gesturesAvailable())
        return QStringLiteral("the X server does not offer XInput 2.4 touchpad gestures");
    if (!canSelectSwipeGestures())
        return QStringLiteral("another program already receives touchpad swipes (the X server gives them to one program at "
                              "a time). Quit it, or turn gestures off");
    return {};
}

// Tests by doing: selects the swipe events on the root, then gives them up again. A selection
// replaces the earlier mask for the same window and devices, so this connection must not keep a
// selection of its own there.
bool X11PermissionProbe::canSelectSwipeGestures()
{
    if (!gesturesAvailable())
        return false;
    Connection *c = connection();
    // The server takes swipe begin, update and end only together (bits 30, 31 and 32).
    struct {
        // The server reads the mask words straight after this header, whose length counts 4-byte
        // words. Swipe end is event 32, so it lands in the second word as bit 32 - 32 = 0.
        xcb_input_event_mask_t head;
        uint32_t bits[2];
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 2},
           {(uint32_t(1) << XCB_INPUT_GESTURE_SWIPE_BEGIN) | (uint32_t(1) << XCB_INPUT_GESTURE_SWIPE_UPDATE),
            uint32_t(1) << (XCB_INPUT_GESTURE_SWIPE_END - 32)}};
    // The checked form waits for the server's verdict; an error it returns is ours to free.
    xcb_generic_error_t *error = xcb_request_check(c->xcb, xcb_input_xi_select_events_checked(c->xcb, c->root, 1, &mask.head));
    if (error) {
        qCDebug(lcPermissions) << "selecting swipe gestures on the root failed with X error" << error->error_code;
        std::free(error);
        return false;
    }
    // An empty mask ends the selection. The flush sends it now; left in the output buffer, it
    // would let this connection go on keeping the swipes from other programs.
    mask.bits[0] = mask.bits[1] = 0;
    xcb_input_xi_select_events(c->xcb, c->root, 1, &mask.head);
    xcb_flush(c->xcb);
    return true;
}
