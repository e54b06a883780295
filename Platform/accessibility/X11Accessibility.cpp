// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/X11Accessibility.h"

#include "accessibility/XcbSupport_p.h"

#include <QHash>
#include <QMargins>
#include <QRect>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

namespace
{
using Clock = Xcb::Clock;

constexpr double defaultTimeoutSeconds = 1.0;
// Once the window manager has configured a window, a frame that holds this long is final.
constexpr std::chrono::milliseconds settleTime{10};
constexpr std::chrono::milliseconds settlePoll{5};
// An expectation nobody read back in this time belongs to an old write.
constexpr std::chrono::seconds expectationLifetime{2};

enum Atom {
    netSupportingWmCheck,
    netSupported,
    netActiveWindow,
    netClientList,
    netClientListStacking,
    netWmPid,
    netWmName,
    utf8String,
    netWmWindowType,
    typeNormal,
    typeDialog,
    typeUtility,
    typeDock,
    typeDesktop,
    typeToolbar,
    typeMenu,
    typeSplash,
    netWmState,
    stateHidden,
    stateFullscreen,
    stateMaximizedVert,
    stateMaximizedHorz,
    stateAbove,
    stateSkipTaskbar,
    netFrameExtents,
    gtkFrameExtents,
    netMoveresizeWindow,
    netWmWindowOpacity,
    wmState,
    wmChangeState,
    atomCount
};

const std::vector<const char *> atomNames = {
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",
    "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_MOVERESIZE_WINDOW", "_NET_WM_WINDOW_OPACITY", "WM_STATE", "WM_CHANGE_STATE",
};

// _NET_MOVERESIZE_WINDOW: north-west gravity, which fields are given, and "from a pager" as source.
constexpr uint32_t gravityNorthWest = 1;
constexpr uint32_t moveFlags = (1u << 8) | (1u << 9);
constexpr uint32_t sizeFlags = (1u << 10) | (1u << 11);
constexpr uint32_t sourcePager = 2u << 12;

enum class WindowKind { normal, dialog, utility, dock, desktop, other };

struct ClientProps {
    bool valid = false;
    WindowKind kind = WindowKind::normal;
    std::vector<uint32_t> states;
    QByteArray wmClass;
    std::optional<QString> title;
    std::optional<double> opacity;
    bool iconic = false;

    [[nodiscard]] bool has(xcb_atom_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
};

struct FrameRead {
    QRect outer; // root coordinates, what the user sees as the window
    QMargins decorations;
    QMargins shadows;
};

struct Expectation {
    std::optional<QPoint> topLeft;
    std::optional<QSize> outerSize;
    xcb_window_t frame = XCB_WINDOW_NONE;
    bool sawConfigure = false;
    Clock::time_point lastConfigure{};
    Clock::time_point written{};
};

int readFailure(Clock::time_point deadline)
{
    return Clock::now() >= deadline ? AXError::cannotComplete : AXError::invalidUIElement;
}

//! What openbox (and ICCCM) make of a requested client size under the window's size hints.
QSize constrainedSize(QSize size, const xcb_size_hints_t &hints)
{
    const bool hasBase = hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE;
    const bool hasMin = hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE;
    const int baseW = hasBase ? hints.base_width : (hasMin ? hints.min_width : 0);
    const int baseH = hasBase ? hints.base_height : (hasMin ? hints.min_height : 0);
    const int minW = hasMin ? hints.min_width : baseW;
    const int minH = hasMin ? hints.min_height : baseH;
    const int incW = (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) && hints.width_inc > 0 ? hints.width_inc : 1;
    const int incH = (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) && hints.height_inc > 0 ? hints.height_inc : 1;
    int w = size.width();
    int h = size.height();
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) {
        w = std::min(w, int(hints.max_width));
        h = std::min(h, int(hints.max_height));
    }
    w = std::max(w, minW);
    h = std::max(h, minH);
    w = (w - baseW) / incW;
    h = (h - baseH) / incH;
    if (baseW + w < 1)
        w = 1 - baseW;
    if (baseH + h < 1)
        h = 1 - baseH;
    return QSize(w * incW + baseW, h * incH + baseH);
}
} // namespace

struct X11Accessibility::Private {
    X11Accessibility *q = nullptr;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    bool hasRes = false;
    bool hasRandr = false;
    std::unique_ptr<QSocketNotifier> notifier;
    QHash<qint32, double> applicationTimeouts;
    QHash<quint64, double> windowTimeouts;
    std::map<xcb_window_t, Expectation> expectations;
    QList<xcb_window_t> watched;
    qint32 lastActiveProcess = 0;
    bool activationCheckQueued = false;

    [[nodiscard]] xcb_atom_t atom(Atom a) const { return atoms[a]; }

    [[nodiscard]] Clock::time_point deadlineFor(const AXElement &element) const
    {
        double seconds = defaultTimeoutSeconds;
        if (element.kind == AXElement::Kind::window && windowTimeouts.contains(element.window))
            seconds = windowTimeouts.value(element.window);
        else if (applicationTimeouts.contains(element.processIdentifier))
            seconds = applicationTimeouts.value(element.processIdentifier);
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    [[nodiscard]] static Clock::time_point defaultDeadline()
    {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(defaultTimeoutSeconds));
    }

    // Events -------------------------------------------------------------------------------

    void handleEvent(xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            for (auto &[client, expectation] : expectations) {
                if (configure->window == client || configure->window == expectation.frame) {
                    expectation.sawConfigure = true;
                    expectation.lastConfigure = Clock::now();
                }
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->window == root && property->atom == atom(netActiveWindow) && !activationCheckQueued) {
                // Never inside a caller's read: the check runs on a later turn of the loop.
                activationCheckQueued = true;
                QMetaObject::invokeMethod(q, [this] { checkActivation(); }, Qt::QueuedConnection);
            }
        }
    }

    void drainEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            handleEvent(event);
            std::free(event);
        }
    }

    void checkActivation()
    {
        activationCheckQueued = false;
        const xcb_window_t active = activeWindow(defaultDeadline());
        if (active == XCB_WINDOW_NONE)
            return;
        const qint32 pid = pidsOf({active}, defaultDeadline()).front();
        if (pid <= 0 || pid == lastActiveProcess)
            return;
        lastActiveProcess = pid;
        if (const auto application = applicationFor(pid))
            Q_EMIT q->applicationActivated(*application);
    }

    // Reads --------------------------------------------------------------------------------

    xcb_window_t activeWindow(Clock::time_point deadline)
    {
        auto reply = Xcb::await<xcb_get_property_reply_t>(connection, Xcb::getProperty(connection, root, atom(netActiveWindow), XCB_ATOM_WINDOW, 1),
                                                          deadline);
        const auto value = Xcb::cardinals(reply.get(), XCB_ATOM_WINDOW);
        return value && !value->empty() ? xcb_window_t(value->front()) : xcb_window_t(XCB_WINDOW_NONE);
    }

    //! Managed windows, front-most first.
    std::optional<std::vector<xcb_window_t>> clients(Clock::time_point deadline)
    {
        auto stacking = Xcb::await<xcb_get_property_reply_t>(
            connection, Xcb::getProperty(connection, root, atom(netClientListStacking), XCB_ATOM_WINDOW, 4096), deadline);
        auto values = Xcb::cardinals(stacking.get(), XCB_ATOM_WINDOW);
        if (!values) {
            auto list = Xcb::await<xcb_get_property_reply_t>(connection, Xcb::getProperty(connection, root, atom(netClientList), XCB_ATOM_WINDOW, 4096),
                                                             deadline);
            values = Xcb::cardinals(list.get(), XCB_ATOM_WINDOW);
        }
        if (!values)
            return std::nullopt;
        return std::vector<xcb_window_t>(values->rbegin(), values->rend());
    }

    //! The owner process of each window: the X-Resource client pid, else _NET_WM_PID; 0 if unknown.
    std::vector<qint32> pidsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline)
    {
        std::vector<std::pair<std::optional<xcb_res_query_client_ids_cookie_t>, xcb_get_property_cookie_t>> cookies;
        for (const xcb_window_t window : windows) {
            std::optional<xcb_res_query_client_ids_cookie_t> res;
            if (hasRes) {
                xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                res = xcb_res_query_client_ids(connection, 1, &spec);
            }
            cookies.push_back({res, Xcb::getProperty(connection, window, atom(netWmPid), XCB_ATOM_CARDINAL, 1)});
        }
        std::vector<qint32> pids;
        for (auto &[resCookie, pidCookie] : cookies) {
            qint32 pid = 0;
            if (resCookie) {
                auto reply = Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *resCookie, deadline);
                if (reply) {
                    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
                        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
                            pid = qint32(xcb_res_client_id_value_value(it.data)[0]);
                    }
                }
            }
            auto property = Xcb::await<xcb_get_property_reply_t>(connection, pidCookie, deadline);
            if (pid <= 0) {
                if (const auto value = Xcb::cardinals(property.get(), XCB_ATOM_CARDINAL); value && !value->empty())
                    pid = qint32(value->front());
            }
            pids.push_back(pid);
        }
        return pids;
    }

    std::vector<ClientProps> propsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline)
    {
        struct Cookies {
            xcb_get_property_cookie_t type, state, transient, wmClass, netName, name, opacity, iconic;
        };
        std::vector<Cookies> cookies;
        for (const xcb_window_t w : windows) {
            cookies.push_back({Xcb::getProperty(connection, w, atom(netWmWindowType), XCB_ATOM_ATOM, 32),
                               Xcb::getProperty(connection, w, atom(netWmState), XCB_ATOM_ATOM, 32),
                               Xcb::getProperty(connection, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
                               Xcb::getProperty(connection, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
                               Xcb::getProperty(connection, w, atom(netWmName), atom(utf8String), 1024),
                               Xcb::getProperty(connection, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024),
                               Xcb::getProperty(connection, w, atom(netWmWindowOpacity), XCB_ATOM_CARDINAL, 1),
                               Xcb::getProperty(connection, w, atom(wmState), atom(wmState), 2)});
        }
        std::vector<ClientProps> result;
        for (const Cookies &c : cookies) {
            ClientProps props;
            auto type = Xcb::await<xcb_get_property_reply_t>(connection, c.type, deadline);
            auto state = Xcb::await<xcb_get_property_reply_t>(connection, c.state, deadline);
            auto transient = Xcb::await<xcb_get_property_reply_t>(connection, c.transient, deadline);
            auto wmClass = Xcb::await<xcb_get_property_reply_t>(connection, c.wmClass, deadline);
            auto netName = Xcb::await<xcb_get_property_reply_t>(connection, c.netName, deadline);
            auto name = Xcb::await<xcb_get_property_reply_t>(connection, c.name, deadline);
            auto opacity = Xcb::await<xcb_get_property_reply_t>(connection, c.opacity, deadline);
            auto iconic = Xcb::await<xcb_get_property_reply_t>(connection, c.iconic, deadline);
            props.valid = bool(type);
            if (!props.valid) {
                result.push_back(props);
                continue;
            }
            const auto types = Xcb::cardinals(type.get(), XCB_ATOM_ATOM);
            const bool isTransient = Xcb::cardinals(transient.get(), XCB_ATOM_WINDOW).has_value();
            props.kind = isTransient ? WindowKind::dialog : WindowKind::normal;
            if (types) {
                for (const uint32_t t : *types) {
                    if (t == atom(typeNormal)) {
                        props.kind = WindowKind::normal;
                    } else if (t == atom(typeDialog)) {
                        props.kind = WindowKind::dialog;
                    } else if (t == atom(typeUtility)) {
                        props.kind = WindowKind::utility;
                    } else if (t == atom(typeDock)) {
                        props.kind = WindowKind::dock;
                    } else if (t == atom(typeDesktop)) {
                        props.kind = WindowKind::desktop;
                    } else if (t == atom(typeToolbar) || t == atom(typeMenu) || t == atom(typeSplash)) {
                        props.kind = WindowKind::other;
                    } else {
                        continue; // unknown types give way to the next one listed
                    }
                    break;
                }
            }
            props.states = Xcb::cardinals(state.get(), XCB_ATOM_ATOM).value_or(std::vector<uint32_t>{});
            if (const auto classBytes = Xcb::bytes(wmClass.get(), XCB_ATOM_STRING)) {
                const QList<QByteArray> parts = classBytes->split('\0');
                props.wmClass = parts.size() >= 2 ? parts.at(1) : parts.value(0);
            }
            if (const auto text = Xcb::bytes(netName.get(), atom(utf8String)))
                props.title = QString::fromUtf8(*text);
            else if (name && name->format == 8 && name->type != XCB_ATOM_NONE)
                props.title = name->type == atom(utf8String) ? QString::fromUtf8(*Xcb::bytes(name.get(), name->type))
                                                             : QString::fromLatin1(*Xcb::bytes(name.get(), name->type));
            if (const auto value = Xcb::cardinals(opacity.get(), XCB_ATOM_CARDINAL); value && !value->empty())
                props.opacity = double(value->front()) / double(0xffffffffu);
            if (const auto value = Xcb::cardinals(iconic.get(), atom(wmState)); value && !value->empty())
                props.iconic = value->front() == XCB_ICCCM_WM_STATE_ICONIC;
            result.push_back(props);
        }
        return result;
    }

    std::optional<FrameRead> readFrame(xcb_window_t window, Clock::time_point deadline)
    {
        const auto geometryCookie = xcb_get_geometry(connection, window);
        const auto originCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
        const auto extentsCookie = Xcb::getProperty(connection, window, atom(netFrameExtents), XCB_ATOM_CARDINAL, 4);
        const auto shadowsCookie = Xcb::getProperty(connection, window, atom(gtkFrameExtents), XCB_ATOM_CARDINAL, 4);
        auto geometry = Xcb::await<xcb_get_geometry_reply_t>(connection, geometryCookie, deadline);
        auto origin = Xcb::await<xcb_translate_coordinates_reply_t>(connection, originCookie, deadline);
        auto extents = Xcb::await<xcb_get_property_reply_t>(connection, extentsCookie, deadline);
        auto shadows = Xcb::await<xcb_get_property_reply_t>(connection, shadowsCookie, deadline);
        if (!geometry || !origin)
            return std::nullopt;
        const auto margins = [](const xcb_get_property_reply_t *reply) {
            const auto v = Xcb::cardinals(reply, XCB_ATOM_CARDINAL);
            // left, right, top, bottom
            return v && v->size() == 4 ? QMargins(int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])) : QMargins();
        };
        FrameRead frame;
        frame.decorations = margins(extents.get());
        frame.shadows = margins(shadows.get());
        const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        frame.outer = client.marginsAdded(frame.decorations).marginsRemoved(frame.shadows);
        return frame;
    }

    //! The window manager's top-level window that holds \a window.
    xcb_window_t frameWindow(xcb_window_t window, Clock::time_point deadline)
    {
        for (int depth = 0; depth < 8; ++depth) {
            auto tree = Xcb::await<xcb_query_tree_reply_t>(connection, xcb_query_tree(connection, window), deadline);
            if (!tree)
                return XCB_WINDOW_NONE;
            if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
        return XCB_WINDOW_NONE;
    }

    //! The primary monitor's top-left corner in root coordinates.
    QPoint primaryOrigin(Clock::time_point deadline)
    {
        if (!hasRandr)
            return {};
        auto reply = Xcb::await<xcb_randr_get_monitors_reply_t>(connection, xcb_randr_get_monitors(connection, root, 1), deadline);
        if (!reply)
            return {};
        std::optional<QPoint> first;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
            if (it.data->primary)
                return QPoint(it.data->x, it.data->y);
            if (!first)
                first = QPoint(it.data->x, it.data->y);
        }
        return first.value_or(QPoint());
    }

    std::optional<xcb_size_hints_t> normalHints(xcb_window_t window, Clock::time_point deadline)
    {
        auto reply = Xcb::await<xcb_get_property_reply_t>(connection, xcb_icccm_get_wm_normal_hints_unchecked(connection, window), deadline);
        xcb_size_hints_t hints{};
        if (!reply || !xcb_icccm_get_wm_size_hints_from_reply(&hints, reply.get()))
            return std::nullopt;
        return hints;
    }

    //! The frame once a pending write to \a window has been taken or the time-out passed.
    std::optional<FrameRead> settledFrame(xcb_window_t window, Clock::time_point deadline)
    {
        auto it = expectations.find(window);
        if (it != expectations.end() && Clock::now() - it->second.written > expectationLifetime) {
            expectations.erase(it);
            it = expectations.end();
        }
        if (it == expectations.end())
            return readFrame(window, deadline);
        std::optional<QRect> previous;
        std::optional<FrameRead> frame;
        for (;;) {
            drainEvents();
            frame = readFrame(window, deadline);
            if (!frame)
                break;
            const Expectation &expectation = it->second;
            const QRect expected(expectation.topLeft.value_or(frame->outer.topLeft()), expectation.outerSize.value_or(frame->outer.size()));
            const auto now = Clock::now();
            if (frame->outer == expected || now >= deadline)
                break;
            if (expectation.sawConfigure && previous == frame->outer && now - expectation.lastConfigure >= settleTime)
                break;
            previous = frame->outer;
            Xcb::waitReadable(connection, std::min(deadline, now + settlePoll));
        }
        expectations.erase(window);
        return frame;
    }

    // Writes -------------------------------------------------------------------------------

    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
    }

    Expectation &expectationFor(xcb_window_t window, Clock::time_point deadline)
    {
        auto it = expectations.find(window);
        if (it == expectations.end()) {
            Expectation expectation;
            expectation.frame = frameWindow(window, deadline);
            if (!watched.contains(window)) {
                // Configure notifications tell when the window manager has acted on a write.
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
                if (expectation.frame != XCB_WINDOW_NONE && expectation.frame != window)
                    xcb_change_window_attributes(connection, expectation.frame, XCB_CW_EVENT_MASK, &mask);
                watched.append(window);
            }
            it = expectations.emplace(window, expectation).first;
        }
        it->second.written = Clock::now();
        it->second.sawConfigure = false;
        return it->second;
    }

    //! Window managers ignore size changes of maximised windows: take the states off first.
    void leaveMaximised(xcb_window_t window, Clock::time_point deadline)
    {
        const auto isMaximised = [&] {
            auto reply = Xcb::await<xcb_get_property_reply_t>(connection, Xcb::getProperty(connection, window, atom(netWmState), XCB_ATOM_ATOM, 32),
                                                              deadline);
            const auto states = Xcb::cardinals(reply.get(), XCB_ATOM_ATOM).value_or(std::vector<uint32_t>{});
            return std::find(states.begin(), states.end(), atom(stateMaximizedVert)) != states.end()
                || std::find(states.begin(), states.end(), atom(stateMaximizedHorz)) != states.end();
        };
        if (!isMaximised())
            return;
        sendToRoot(window, atom(netWmState), {0 /* remove */, atom(stateMaximizedVert), atom(stateMaximizedHorz), 2, 0});
        // The frame extents change with the state; sizes written next need the new ones.
        while (isMaximised() && Clock::now() < deadline)
            Xcb::waitReadable(connection, std::min(deadline, Clock::now() + settlePoll));
    }

    int writePosition(const AXElement &element, Point position)
    {
        const auto deadline = deadlineFor(element);
        if (!std::isfinite(position.x) || !std::isfinite(position.y))
            return AXError::illegalArgument;
        leaveMaximised(xcb_window_t(element.window), deadline);
        const auto frame = readFrame(xcb_window_t(element.window), deadline);
        if (!frame)
            return readFailure(deadline);
        const QPoint target = QPoint(int(std::lround(position.x)), int(std::lround(position.y))) + primaryOrigin(deadline);
        // The window manager places its own frame; the shadows lie inside the client.
        const QPoint wmTopLeft = target - QPoint(frame->shadows.left(), frame->shadows.top());
        Expectation &expectation = expectationFor(xcb_window_t(element.window), deadline);
        expectation.topLeft = target;
        sendToRoot(xcb_window_t(element.window), atom(netMoveresizeWindow),
                   {gravityNorthWest | moveFlags | sourcePager, uint32_t(wmTopLeft.x()), uint32_t(wmTopLeft.y()), 0, 0});
        return AXError::success;
    }

    int writeSize(const AXElement &element, Size size)
    {
        const auto deadline = deadlineFor(element);
        if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0)
            return AXError::illegalArgument;
        const auto window = xcb_window_t(element.window);
        leaveMaximised(window, deadline);
        const auto frame = readFrame(window, deadline);
        if (!frame)
            return readFailure(deadline);
        const QMargins outside = frame->decorations - frame->shadows;
        const QSize client(std::max(1, int(std::lround(size.width)) - outside.left() - outside.right()),
                           std::max(1, int(std::lround(size.height)) - outside.top() - outside.bottom()));
        const auto hints = normalHints(window, deadline);
        const QSize expectedClient = hints ? constrainedSize(client, *hints) : client;
        Expectation &expectation = expectationFor(window, deadline);
        expectation.outerSize = expectedClient.grownBy(outside);
        sendToRoot(window, atom(netMoveresizeWindow),
                   {gravityNorthWest | sizeFlags | sourcePager, 0, 0, uint32_t(client.width()), uint32_t(client.height())});
        return AXError::success;
    }

    // Applications -------------------------------------------------------------------------

    static bool processExists(qint32 pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

    std::optional<RunningApplication> applicationFor(qint32 pid)
    {
        const auto deadline = defaultDeadline();
        const auto all = clients(deadline);
        if (!all || pid <= 0)
            return std::nullopt;
        const std::vector<qint32> pids = pidsOf(*all, deadline);
        std::vector<xcb_window_t> own;
        for (size_t i = 0; i < all->size(); ++i) {
            if (pids[i] == pid)
                own.push_back((*all)[i]);
        }
        if (own.empty())
            return std::nullopt;
        const std::vector<ClientProps> props = propsOf(own, deadline);
        RunningApplication application;
        application.processIdentifier = pid;
        for (const ClientProps &p : props) {
            if (!p.wmClass.isEmpty() && !application.bundleIdentifier) {
                application.bundleIdentifier = QString::fromUtf8(p.wmClass);
                application.localizedName = application.bundleIdentifier;
            }
            if (p.valid && p.kind == WindowKind::normal && !p.has(atom(stateSkipTaskbar)))
                application.isRegular = true;
        }
        return application;
    }

    std::vector<xcb_window_t> windowsOf(qint32 pid, Clock::time_point deadline, bool *known)
    {
        std::vector<xcb_window_t> own;
        const auto all = clients(deadline);
        *known = all.has_value();
        if (!all)
            return own;
        const std::vector<qint32> pids = pidsOf(*all, deadline);
        for (size_t i = 0; i < all->size(); ++i) {
            if (pids[i] == pid)
                own.push_back((*all)[i]);
        }
        return own;
    }

    int copyApplicationAttribute(const AXElement &element, const QString &attribute, AXValue &value)
    {
        const auto deadline = deadlineFor(element);
        const qint32 pid = element.processIdentifier;
        if (attribute == QLatin1String("AXEnhancedUserInterface"))
            return AXError::attributeUnsupported;
        if (attribute == QLatin1String("AXRole")) {
            value = QStringLiteral("AXApplication");
            return AXError::success;
        }
        if (attribute != QLatin1String("AXWindows") && attribute != QLatin1String("AXFocusedWindow"))
            return AXError::attributeUnsupported;
        bool known = false;
        const std::vector<xcb_window_t> own = windowsOf(pid, deadline, &known);
        if (!known)
            return readFailure(deadline);
        if (own.empty() && !processExists(pid))
            return AXError::invalidUIElement;
        const auto elementFor = [pid](xcb_window_t w) { return AXElement{AXElement::Kind::window, pid, w}; };
        if (attribute == QLatin1String("AXWindows")) {
            QList<AXElement> windows;
            for (const xcb_window_t w : own)
                windows.append(elementFor(w));
            value = windows;
            return AXError::success;
        }
        const xcb_window_t active = activeWindow(deadline);
        if (std::find(own.begin(), own.end(), active) != own.end()) {
            value = elementFor(active);
            return AXError::success;
        }
        const std::vector<ClientProps> props = propsOf(own, deadline);
        for (size_t i = 0; i < own.size(); ++i) {
            if (props[i].valid && !props[i].has(atom(stateHidden))) {
                value = elementFor(own[i]);
                return AXError::success;
            }
        }
        return AXError::noValue;
    }

    int copyWindowAttribute(const AXElement &element, const QString &attribute, AXValue &value)
    {
        const auto deadline = deadlineFor(element);
        const auto window = xcb_window_t(element.window);
        if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
            const auto frame = settledFrame(window, deadline);
            if (!frame)
                return readFailure(deadline);
            if (attribute == QLatin1String("AXPosition")) {
                const QPoint origin = primaryOrigin(deadline);
                value = Point{double(frame->outer.x() - origin.x()), double(frame->outer.y() - origin.y())};
            } else {
                value = Size{double(frame->outer.width()), double(frame->outer.height())};
            }
            return AXError::success;
        }
        if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
            value = activeWindow(deadline) == window;
            return AXError::success;
        }
        if (attribute == QLatin1String("AXEnhancedUserInterface"))
            return AXError::attributeUnsupported;
        const ClientProps props = propsOf({window}, deadline).front();
        if (!props.valid)
            return readFailure(deadline);
        if (attribute == QLatin1String("AXRole")) {
            value = props.kind == WindowKind::normal || props.kind == WindowKind::dialog ? QStringLiteral("AXWindow") : QStringLiteral("AXUnknown");
        } else if (attribute == QLatin1String("AXSubrole")) {
            switch (props.kind) {
            case WindowKind::normal:
                value = QStringLiteral("AXStandardWindow");
                break;
            case WindowKind::dialog:
                value = QStringLiteral("AXDialog");
                break;
            case WindowKind::utility:
                value = QStringLiteral("AXFloatingWindow");
                break;
            default:
                value = QStringLiteral("AXUnknown");
            }
        } else if (attribute == QLatin1String("AXTitle")) {
            if (!props.title)
                return AXError::noValue;
            value = *props.title;
        } else if (attribute == QLatin1String("AXMinimized")) {
            value = props.has(atom(stateHidden)) || props.iconic;
        } else if (attribute == QLatin1String("AXFullScreen")) {
            value = props.has(atom(stateFullscreen));
        } else {
            return AXError::attributeUnsupported;
        }
        return AXError::success;
    }

    int setWindowAttribute(const AXElement &element, const QString &attribute, const AXValue &value)
    {
        const auto window = xcb_window_t(element.window);
        if (attribute == QLatin1String("AXPosition")) {
            const auto *point = std::get_if<Point>(&value);
            return point ? writePosition(element, *point) : AXError::illegalArgument;
        }
        if (attribute == QLatin1String("AXSize")) {
            const auto *size = std::get_if<Size>(&value);
            return size ? writeSize(element, *size) : AXError::illegalArgument;
        }
        const auto *flag = std::get_if<bool>(&value);
        if (attribute == QLatin1String("AXMinimized")) {
            if (!flag)
                return AXError::illegalArgument;
            if (*flag)
                sendToRoot(window, atom(wmChangeState), {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
            else
                sendToRoot(window, atom(netActiveWindow), {2, XCB_CURRENT_TIME, 0, 0, 0});
            return AXError::success;
        }
        if (attribute == QLatin1String("AXFullScreen")) {
            if (!flag)
                return AXError::illegalArgument;
            sendToRoot(window, atom(netWmState), {*flag ? 1u : 0u, atom(stateFullscreen), 0, 2, 0});
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
};

X11Accessibility::X11Accessibility(QObject *parent)
    : Accessibility(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(d->connection))
        return;
    d->root = Xcb::defaultRoot(d->connection, screenNumber);
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(d->connection, &xcb_res_id);
    if (res && res->present) {
        auto version = Xcb::await<xcb_res_query_version_reply_t>(d->connection, xcb_res_query_version(d->connection, 1, 2), Private::defaultDeadline());
        d->hasRes = version && (version->server_major > 1 || version->server_minor >= 2);
    }
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(d->connection, &xcb_randr_id);
    if (randr && randr->present) {
        auto version = Xcb::await<xcb_randr_query_version_reply_t>(d->connection, xcb_randr_query_version(d->connection, 1, 5),
                                                                   Private::defaultDeadline());
        d->hasRandr = version && (version->major_version > 1 || version->minor_version >= 5);
    }
    // Activation of applications shows as changes of _NET_ACTIVE_WINDOW on the root window.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d->connection);
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] { d->drainEvents(); });
    const xcb_window_t active = d->activeWindow(Private::defaultDeadline());
    if (active != XCB_WINDOW_NONE)
        d->lastActiveProcess = d->pidsOf({active}, Private::defaultDeadline()).front();
}

X11Accessibility::~X11Accessibility()
{
    d->notifier.reset();
    xcb_disconnect(d->connection);
}

bool X11Accessibility::isConnected() const
{
    return !xcb_connection_has_error(d->connection) && d->root != XCB_WINDOW_NONE;
}

bool X11Accessibility::isProcessTrusted()
{
    if (!isConnected())
        return false;
    const auto deadline = Private::defaultDeadline();
    auto check = Xcb::await<xcb_get_property_reply_t>(
        d->connection, Xcb::getProperty(d->connection, d->root, d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1), deadline);
    const auto wm = Xcb::cardinals(check.get(), XCB_ATOM_WINDOW);
    if (!wm || wm->empty())
        return false;
    // A stale property from a window manager that quit names a window that no longer points to itself.
    auto own = Xcb::await<xcb_get_property_reply_t>(
        d->connection, Xcb::getProperty(d->connection, wm->front(), d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1), deadline);
    const auto self = Xcb::cardinals(own.get(), XCB_ATOM_WINDOW);
    if (!self || self->empty() || self->front() != wm->front())
        return false;
    auto supported = Xcb::await<xcb_get_property_reply_t>(
        d->connection, Xcb::getProperty(d->connection, d->root, d->atom(netSupported), XCB_ATOM_ATOM, 4096), deadline);
    const auto atoms = Xcb::cardinals(supported.get(), XCB_ATOM_ATOM);
    return atoms && std::find(atoms->begin(), atoms->end(), d->atom(netActiveWindow)) != atoms->end();
}

AXElement X11Accessibility::createApplication(qint32 processIdentifier)
{
    return AXElement{AXElement::Kind::application, processIdentifier, 0};
}

int X11Accessibility::setMessagingTimeout(const AXElement &element, double seconds)
{
    if (!element.isValid() || !std::isfinite(seconds) || seconds < 0)
        return AXError::illegalArgument;
    if (element.kind == AXElement::Kind::window)
        d->windowTimeouts.insert(element.window, seconds);
    else
        d->applicationTimeouts.insert(element.processIdentifier, seconds);
    return AXError::success;
}

int X11Accessibility::copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value)
{
    value = std::monostate{};
    if (!isConnected())
        return AXError::cannotComplete;
    switch (element.kind) {
    case AXElement::Kind::application:
        return d->copyApplicationAttribute(element, attribute, value);
    case AXElement::Kind::window:
        return d->copyWindowAttribute(element, attribute, value);
    case AXElement::Kind::none:
        break;
    }
    return AXError::invalidUIElement;
}

int X11Accessibility::setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value)
{
    if (!isConnected())
        return AXError::cannotComplete;
    if (element.kind == AXElement::Kind::window)
        return d->setWindowAttribute(element, attribute, value);
    if (element.kind == AXElement::Kind::application)
        return AXError::attributeUnsupported;
    return AXError::invalidUIElement;
}

Size X11Accessibility::sizeIncrement(const AXElement &window)
{
    if (!isConnected() || window.kind != AXElement::Kind::window)
        return Size{1, 1};
    const auto hints = d->normalHints(xcb_window_t(window.window), d->deadlineFor(window));
    if (!hints || !(hints->flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC))
        return Size{1, 1};
    return Size{double(std::max(1, int(hints->width_inc))), double(std::max(1, int(hints->height_inc)))};
}

std::optional<RunningApplication> X11Accessibility::frontmostApplication()
{
    if (!isConnected())
        return std::nullopt;
    const auto deadline = Private::defaultDeadline();
    const xcb_window_t active = d->activeWindow(deadline);
    if (active == XCB_WINDOW_NONE)
        return std::nullopt;
    return d->applicationFor(d->pidsOf({active}, deadline).front());
}

std::optional<RunningApplication> X11Accessibility::runningApplication(qint32 processIdentifier)
{
    if (!isConnected())
        return std::nullopt;
    return d->applicationFor(processIdentifier);
}

std::optional<QList<WindowListEntry>> X11Accessibility::windowList()
{
    if (!isConnected())
        return std::nullopt;
    const auto deadline = Private::defaultDeadline();
    const auto all = d->clients(deadline);
    if (!all)
        return std::nullopt;
    const std::vector<qint32> pids = d->pidsOf(*all, deadline);
    const std::vector<ClientProps> props = d->propsOf(*all, deadline);
    const QPoint origin = d->primaryOrigin(deadline);
    QList<WindowListEntry> entries;
    for (size_t i = 0; i < all->size(); ++i) {
        const ClientProps &p = props[i];
        if (!p.valid || p.kind == WindowKind::desktop)
            continue;
        WindowListEntry entry;
        if (p.kind == WindowKind::dock)
            entry.layer = 20;
        else if ((p.kind == WindowKind::normal || p.kind == WindowKind::dialog) && !p.has(d->atom(stateAbove)))
            entry.layer = 0;
        else
            entry.layer = 3;
        if (pids[i] > 0)
            entry.ownerPID = pids[i];
        if (const auto frame = d->readFrame((*all)[i], deadline))
            entry.bounds = Rect(frame->outer.x() - origin.x(), frame->outer.y() - origin.y(), frame->outer.width(), frame->outer.height());
        entry.number = qint64((*all)[i]);
        entry.name = p.title;
        entry.alpha = p.opacity;
        entries.append(entry);
    }
    return entries;
}
