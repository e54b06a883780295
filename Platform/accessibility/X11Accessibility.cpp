// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/X11Accessibility.h"

#include "accessibility/ApplicationIcon.h"
#include "xcb/RandrPrimaryOrigin.h"
#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QHash>
#include <QMargins>
#include <QRect>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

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
constexpr std::chrono::milliseconds settlePoll{1};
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
    netWmDesktop,
    netCurrentDesktop,
    netRestackWindow,
    netCloseWindow,
    netWmIcon,
    netWmAllowedActions,
    actionClose,
    atomCount
};

const std::vector<const char *> atomNames = {
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",
    "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_MOVERESIZE_WINDOW", "_NET_WM_WINDOW_OPACITY", "WM_STATE", "WM_CHANGE_STATE",
    "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_RESTACK_WINDOW", "_NET_CLOSE_WINDOW", "_NET_WM_ICON", "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_CLOSE",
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
    //! WM_STATE is NormalState: the window manager shows it (on its desktop).
    bool normalState = false;
    //! _NET_WM_DESKTOP; 0xFFFFFFFF for every desktop.
    std::optional<uint32_t> desktop;
    //! Every part asked for was answered (a read cut short by the time-out is not).
    bool complete = false;

    [[nodiscard]] bool has(xcb_atom_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
};

struct FrameRead {
    QRect outer; // root coordinates, what the user sees as the window
    QMargins decorations;
    QMargins shadows;
    QPoint primaryOrigin; // root coordinates of the primary monitor's top-left corner
    std::vector<uint32_t> states;
    std::optional<xcb_size_hints_t> hints;
};

//! Parts of a frame read beyond the frame itself, asked for in the same round trip.
enum ReadExtra { withOrigin = 1, withStateAndHints = 2 };

//! A write not yet sent: writes of one turn of the loop go out as one request.
struct PendingWrite {
    std::optional<QPoint> wmTopLeft;
    std::optional<QSize> clientSize;
    //! The frame read before the first of them; nothing has been asked of the window since.
    FrameRead before;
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
    // Its own: what is kept is dropped by the events this connection selected, told apart by
    // the sequence numbers of its own requests.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    bool hasRes = false;
    bool hasRandr = false;
    std::unique_ptr<QSocketNotifier> notifier;
    QHash<qint32, double> applicationTimeouts;
    QHash<quint64, double> windowTimeouts;
    std::map<xcb_window_t, Expectation> expectations;
    QHash<xcb_window_t, xcb_window_t> watched; // client → its frame window
    std::map<xcb_window_t, PendingWrite> pendingWrites;
    bool flushQueued = false;
    qint32 lastActiveProcess = 0;
    bool activationCheckQueued = false;
    //! The window list's owners and its hidden windows as last seen, for applicationsChanged.
    QSet<qint32> listedOwners;
    QHash<xcb_window_t, bool> listedHidden;
    bool applicationsCheckQueued = false;
    uint8_t randrFirstEvent = 0;

    [[nodiscard]] xcb_atom_t atom(Atom a) const { return atoms[a]; }

    // Kept reads ---------------------------------------------------------------------------
    //
    // Values that change only with an event this connection receives (a window's type, state,
    // class, title, owner, size hints and frame extents; the desktop's client list and active
    // window; the primary monitor) are kept from their read until such an event comes, across
    // turns of the loop: a snap then reads only what changed since the last one, however many
    // windows are open. An event the server sent at or after the request that read a value (its
    // sequence number tells) drops the value, a write to a window drops what is kept of it, and
    // events are handled before anything kept is given out, so a kept value is what a fresh
    // read would have returned. A window whose owner process has quit is read again. Whether a
    // window manager runs is kept only until control returns to the loop: the trust check that
    // starts every snap reads it afresh, and its round trip brings in every event the server
    // sent before it. Window positions are kept only from a window list until the turn ends
    // (turnFrames); a window's size only until it is configured.

    struct WindowFacts {
        unsigned int sequence = 0; // of the earliest request whose answer is held
        int parts = 0;
        qint32 pid = 0;
        ClientProps props;
        std::optional<xcb_size_hints_t> hints;
        QMargins decorations;
        QMargins shadows;
        std::optional<QSize> outerSize;
        unsigned int sizeSequence = 0;
    };

    struct Desktop;
    struct Kept {
        std::optional<bool> trusted;
        unsigned int trustSequence = 0;
        xcb_window_t wmCheck = XCB_WINDOW_NONE;
        std::shared_ptr<Desktop> desktop;
        unsigned int desktopSequence = 0;
        std::optional<QPoint> primaryOrigin;
        unsigned int originSequence = 0;
        std::map<xcb_window_t, WindowFacts> windows;
    };
    Kept kept;
    bool turnEndQueued = false;
    //! What the last turns found: only a guess of what to ask for first, never an answer.
    struct Guess {
        xcb_window_t wmCheck = XCB_WINDOW_NONE;
        std::vector<xcb_window_t> clients;
        xcb_window_t active = XCB_WINDOW_NONE;
    } guess;
    //! Windows whose property and structure changes this connection receives.
    QSet<xcb_window_t> subscribed;

    static constexpr uint32_t clientEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

    //! Whether an event sent as request \a eventSequence was the last one handled comes at or after request \a readSequence.
    static bool sentSince(unsigned int eventSequence, unsigned int readSequence) { return int32_t(eventSequence - readSequence) >= 0; }

    //! Drops the trust answer once control returns to the loop.
    void keepTrustForThisTurn()
    {
        if (turnEndQueued)
            return;
        turnEndQueued = true;
        QTimer::singleShot(0, q, [this] {
            turnEndQueued = false;
            kept.trusted.reset();
        });
    }

    //! Selects \a window's changes before anything of it is read, so a later change shows as an event.
    void subscribe(xcb_window_t window)
    {
        if (subscribed.contains(window))
            return;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &clientEvents);
        subscribed.insert(window);
    }

    /*!
     * What is kept of \a window. An owner known to have quit takes it along: its windows go
     * before the server's notice of it can have come.
     */
    [[nodiscard]] const WindowFacts *keptFacts(xcb_window_t window)
    {
        const auto it = kept.windows.find(window);
        if (it == kept.windows.end())
            return nullptr;
        if ((it->second.parts & factPid) && it->second.pid > 0 && !processExists(it->second.pid)) {
            kept.windows.erase(it);
            return nullptr;
        }
        return &it->second;
    }

    void forget(xcb_window_t window)
    {
        kept.windows.erase(window);
        turnFrames.erase(window);
    }

    /*!
     * Frames the window list read, kept until control returns to the loop: a caller that lists
     * the windows and then reads each one's frame (the switcher's catalogue) asks the server
     * once. A configure notification (the window manager tells a client of every move), an
     * unmap or destruction, new frame extents, a change of monitors or a write drops them.
     */
    struct TurnFrame {
        QRect outer;
        QPoint primaryOrigin;
        unsigned int sequence = 0;
    };
    std::map<xcb_window_t, TurnFrame> turnFrames;
    bool turnFramesQueued = false;

    void keepFrameForThisTurn(xcb_window_t window, const QRect &outer, QPoint origin, unsigned int sequence)
    {
        turnFrames[window] = TurnFrame{outer, origin, sequence};
        if (turnFramesQueued)
            return;
        turnFramesQueued = true;
        QTimer::singleShot(0, q, [this] {
            turnFramesQueued = false;
            turnFrames.clear();
        });
    }

    void dropTurnFrame(xcb_window_t window, unsigned int eventSequence)
    {
        if (const auto it = turnFrames.find(window); it != turnFrames.end() && sentSince(eventSequence, it->second.sequence))
            turnFrames.erase(it);
    }

    /*!
     * A write moves and sizes the frame and changes nothing else that is kept of the window: what
     * the window manager changes besides (its states, its extents) shows as events like any other
     * change, and the read that verifies the write reads the extents afresh anyway. So only the
     * frame's size goes, and snapping the same window again reads of it only what is always read.
     */
    void dropKeptSize(xcb_window_t window)
    {
        turnFrames.erase(window);
        if (const auto it = kept.windows.find(window); it != kept.windows.end())
            it->second.outerSize.reset();
    }

    /*!
     * A read of \a window failed: it may be gone, and its selection with it (selecting on a gone
     * window fails without a word). A window made later may take its id, so nothing of it is
     * kept and the next read selects its changes again.
     */
    void lose(xcb_window_t window)
    {
        forget(window);
        subscribed.remove(window);
    }

    [[nodiscard]] bool isKeptProperty(xcb_atom_t property) const
    {
        for (const Atom a : {netWmWindowType, netWmState, netWmName, netWmWindowOpacity, wmState, netFrameExtents, gtkFrameExtents, netWmPid, netWmDesktop}) {
            if (property == atom(a))
                return true;
        }
        return property == XCB_ATOM_WM_TRANSIENT_FOR || property == XCB_ATOM_WM_CLASS || property == XCB_ATOM_WM_NAME
            || property == XCB_ATOM_WM_NORMAL_HINTS;
    }

    void dropWindow(xcb_window_t window, unsigned int eventSequence)
    {
        if (const auto it = kept.windows.find(window); it != kept.windows.end() && sentSince(eventSequence, it->second.sequence))
            kept.windows.erase(it);
    }

    void dropTrust(unsigned int eventSequence)
    {
        if (kept.trusted && sentSince(eventSequence, kept.trustSequence))
            kept.trusted.reset();
    }

    void dropOrigin(unsigned int eventSequence)
    {
        turnFrames.clear();
        if (kept.primaryOrigin && sentSince(eventSequence, kept.originSequence))
            kept.primaryOrigin.reset();
    }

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
        const unsigned int sequence = event->full_sequence;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            for (auto &[client, expectation] : expectations) {
                if (configure->window == client || configure->window == expectation.frame) {
                    expectation.sawConfigure = true;
                    expectation.lastConfigure = Clock::now();
                }
            }
            dropTurnFrame(configure->window, sequence);
            if (configure->window == root)
                dropOrigin(sequence); // monitors changed
            else if (const auto it = kept.windows.find(configure->window);
                     it != kept.windows.end() && it->second.outerSize && sentSince(sequence, it->second.sizeSequence))
                it->second.outerSize.reset();
        } else if (type == XCB_DESTROY_NOTIFY || type == XCB_UNMAP_NOTIFY) {
            const xcb_window_t window = type == XCB_DESTROY_NOTIFY ? reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window
                                                                   : reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
            dropWindow(window, sequence);
            dropTurnFrame(window, sequence);
            if (window == kept.wmCheck)
                dropTrust(sequence);
            if (type == XCB_DESTROY_NOTIFY) {
                // Its id may come back as another client's window.
                subscribed.remove(window);
                watched.remove(window);
            }
        } else if (hasRandr && (type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrFirstEvent + XCB_RANDR_NOTIFY)) {
            dropOrigin(sequence);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->window == root) {
                if (property->atom == atom(netActiveWindow) || property->atom == atom(netClientList) || property->atom == atom(netClientListStacking)
                    || property->atom == atom(netCurrentDesktop)) {
                    if (kept.desktop && sentSince(sequence, kept.desktopSequence))
                        kept.desktop.reset();
                } else if (property->atom == atom(netSupportingWmCheck) || property->atom == atom(netSupported)) {
                    dropTrust(sequence);
                }
            } else {
                if (isKeptProperty(property->atom))
                    dropWindow(property->window, sequence);
                if (property->atom == atom(netFrameExtents) || property->atom == atom(gtkFrameExtents))
                    dropTurnFrame(property->window, sequence);
                if (property->window == kept.wmCheck && property->atom == atom(netSupportingWmCheck))
                    dropTrust(sequence);
            }
            // A client list change may be a launch or a quit; a state change on a listed window
            // may be a hide or an unhide. Both are checked on a later turn, as activation is.
            if ((property->window == root && property->atom == atom(netClientList))
                || (property->window != root && property->atom == atom(netWmState) && listedHidden.contains(property->window)))
                queueApplicationsCheck();
            if (property->window == root && property->atom == atom(netActiveWindow) && !activationCheckQueued) {
                // Never inside a caller's read: the check runs on a later turn of the loop.
                activationCheckQueued = true;
                QMetaObject::invokeMethod(q, [this] { checkActivation(); }, Qt::QueuedConnection);
            }
        }
    }

    //! Handles every event that has arrived; returns how many there were.
    int drainEvents()
    {
        int count = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            handleEvent(event);
            std::free(event);
            ++count;
        }
        return count;
    }

    void queueApplicationsCheck()
    {
        if (applicationsCheckQueued)
            return;
        applicationsCheckQueued = true;
        QMetaObject::invokeMethod(q, [this] { checkApplications(); }, Qt::QueuedConnection);
    }

    /*!
     * Reads the window list's owners and which listed windows are hidden; tells whether an owner
     * came or went, or a window that stayed listed was hidden or shown. A list that cannot be
     * read changes nothing.
     */
    bool readApplications()
    {
        const Desktop current = desktop(defaultDeadline());
        if (!current.clients)
            return false;
        std::vector<std::pair<xcb_window_t, int>> wanted;
        for (const xcb_window_t window : *current.clients)
            wanted.push_back({window, factPid | partState});
        const std::vector<WindowFacts> facts = factsOf(wanted, defaultDeadline());
        QSet<qint32> owners;
        QHash<xcb_window_t, bool> hidden;
        for (size_t i = 0; i < facts.size(); ++i) {
            if (facts[i].pid > 0)
                owners.insert(facts[i].pid);
            hidden.insert(wanted[i].first, facts[i].props.has(atom(stateHidden)));
        }
        bool changed = owners != listedOwners;
        for (auto it = hidden.cbegin(); !changed && it != hidden.cend(); ++it) {
            const auto before = listedHidden.constFind(it.key());
            changed = before != listedHidden.cend() && *before != it.value();
        }
        listedOwners = std::move(owners);
        listedHidden = std::move(hidden);
        return changed;
    }

    void checkApplications()
    {
        applicationsCheckQueued = false;
        if (readApplications())
            Q_EMIT q->applicationsChanged();
    }

    void checkActivation()
    {
        activationCheckQueued = false;
        const auto application = applicationFor(0);
        if (!application || application->processIdentifier == lastActiveProcess)
            return;
        lastActiveProcess = application->processIdentifier;
        Q_EMIT q->applicationActivated(*application);
    }

    // Reads --------------------------------------------------------------------------------

    xcb_window_t activeWindow(Clock::time_point deadline) { return desktop(deadline).active; }

    //! The managed windows, front-most first, and the active one, read in one round trip.
    struct Desktop {
        std::optional<std::vector<xcb_window_t>> clients;
        xcb_window_t active = XCB_WINDOW_NONE;
        std::optional<uint32_t> currentDesktop;
    };

    struct DesktopCookies {
        xcb_get_property_cookie_t active, stacking, list, current;
    };

    DesktopCookies requestDesktop()
    {
        return {Xcb::getProperty(connection, root, atom(netActiveWindow), XCB_ATOM_WINDOW, 1),
                Xcb::getProperty(connection, root, atom(netClientListStacking), XCB_ATOM_WINDOW, 4096),
                Xcb::getProperty(connection, root, atom(netClientList), XCB_ATOM_WINDOW, 4096),
                Xcb::getProperty(connection, root, atom(netCurrentDesktop), XCB_ATOM_CARDINAL, 1)};
    }

    Desktop collectDesktop(const DesktopCookies &c, Clock::time_point deadline)
    {
        auto activeReply = Xcb::await<xcb_get_property_reply_t>(connection, c.active, deadline);
        auto stacking = Xcb::await<xcb_get_property_reply_t>(connection, c.stacking, deadline);
        auto list = Xcb::await<xcb_get_property_reply_t>(connection, c.list, deadline);
        auto current = Xcb::await<xcb_get_property_reply_t>(connection, c.current, deadline);
        Desktop result;
        if (const auto value = Xcb::cardinals(current.get(), XCB_ATOM_CARDINAL); value && !value->empty())
            result.currentDesktop = value->front();
        if (const auto value = Xcb::cardinals(activeReply.get(), XCB_ATOM_WINDOW); value && !value->empty())
            result.active = value->front();
        auto values = Xcb::cardinals(stacking.get(), XCB_ATOM_WINDOW);
        if (!values)
            values = Xcb::cardinals(list.get(), XCB_ATOM_WINDOW);
        if (values)
            result.clients = std::vector<xcb_window_t>(values->rbegin(), values->rend());
        if (activeReply && result.clients) {
            guess.clients = *result.clients;
            guess.active = result.active;
            kept.desktop = std::make_shared<Desktop>(result);
            kept.desktopSequence = c.active.sequence;
        }
        return result;
    }

    Desktop desktop(Clock::time_point deadline)
    {
        drainEvents();
        if (kept.desktop)
            return *kept.desktop;
        return collectDesktop(requestDesktop(), deadline);
    }

    std::optional<std::vector<xcb_window_t>> clients(Clock::time_point deadline) { return desktop(deadline).clients; }

    // Owner processes: the X-Resource client pid, else _NET_WM_PID; 0 if unknown. Requests are
    // sent first and collected later, so several kinds of read share one round trip.
    using PidRequests = std::vector<std::pair<std::optional<xcb_res_query_client_ids_cookie_t>, xcb_get_property_cookie_t>>;

    PidRequests requestPids(const std::vector<xcb_window_t> &windows)
    {
        PidRequests cookies;
        for (const xcb_window_t window : windows) {
            std::optional<xcb_res_query_client_ids_cookie_t> res;
            if (hasRes)
                res = Xcb::requestClientPid(connection, window);
            cookies.push_back({res, Xcb::getProperty(connection, window, atom(netWmPid), XCB_ATOM_CARDINAL, 1)});
        }
        return cookies;
    }

    //! One window's owner; \a answered tells whether the window answered at all.
    qint32 collectPid(const PidRequests::value_type &cookie, Clock::time_point deadline, bool *answered = nullptr)
    {
        const auto &[resCookie, pidCookie] = cookie;
        auto clientIds = resCookie ? Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *resCookie, deadline)
                                   : Xcb::adopt<xcb_res_query_client_ids_reply_t>(nullptr);
        auto property = Xcb::await<xcb_get_property_reply_t>(connection, pidCookie, deadline);
        if (answered)
            *answered = property != nullptr;
        return Xcb::ownerPid(clientIds.get(), property.get());
    }

    std::vector<qint32> pidsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline)
    {
        std::vector<std::pair<xcb_window_t, int>> wanted;
        for (const xcb_window_t window : windows)
            wanted.push_back({window, factPid});
        std::vector<qint32> pids;
        for (const WindowFacts &facts : factsOf(wanted, deadline))
            pids.push_back(facts.pid);
        return pids;
    }

    // Window properties, only the parts a read needs.
    enum PropPart { partType = 1, partState = 2, partClass = 4, partTitle = 8, partOpacity = 16, partIconic = 32, partDesktop = 512, partAll = 63 | 512 };
    //! Parts of a window's facts beyond its properties.
    static constexpr int factPid = 64, factHints = 128, factExtents = 256;

    struct PropCookies {
        std::optional<xcb_get_property_cookie_t> type, transient, state, wmClass, netName, name, opacity, iconic, desktop;
    };

    std::vector<PropCookies> requestProps(const std::vector<xcb_window_t> &windows, int parts)
    {
        std::vector<PropCookies> requests;
        for (const xcb_window_t w : windows) {
            PropCookies c;
            if (parts & partType) {
                c.type = Xcb::getProperty(connection, w, atom(netWmWindowType), XCB_ATOM_ATOM, 32);
                c.transient = Xcb::getProperty(connection, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
            }
            if (parts & partState)
                c.state = Xcb::getProperty(connection, w, atom(netWmState), XCB_ATOM_ATOM, 32);
            if (parts & partClass)
                c.wmClass = Xcb::getProperty(connection, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
            if (parts & partTitle) {
                c.netName = Xcb::getProperty(connection, w, atom(netWmName), atom(utf8String), 1024);
                c.name = Xcb::getProperty(connection, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024);
            }
            if (parts & partOpacity)
                c.opacity = Xcb::getProperty(connection, w, atom(netWmWindowOpacity), XCB_ATOM_CARDINAL, 1);
            if (parts & partIconic)
                c.iconic = Xcb::getProperty(connection, w, atom(wmState), atom(wmState), 2);
            if (parts & partDesktop)
                c.desktop = Xcb::getProperty(connection, w, atom(netWmDesktop), XCB_ATOM_CARDINAL, 1);
            requests.push_back(c);
        }
        return requests;
    }

    std::vector<ClientProps> collectProps(const std::vector<PropCookies> &requests, Clock::time_point deadline)
    {
        const auto take = [&](const std::optional<xcb_get_property_cookie_t> &cookie) {
            return cookie ? Xcb::await<xcb_get_property_reply_t>(connection, *cookie, deadline) : Xcb::adopt<xcb_get_property_reply_t>(nullptr);
        };
        std::vector<ClientProps> result;
        for (const PropCookies &c : requests) {
            ClientProps props;
            auto type = take(c.type);
            auto transient = take(c.transient);
            auto state = take(c.state);
            auto wmClass = take(c.wmClass);
            auto netName = take(c.netName);
            auto name = take(c.name);
            auto opacity = take(c.opacity);
            auto iconic = take(c.iconic);
            auto desktop = take(c.desktop);
            // Any reply means the window still exists (a gone window answers with an error).
            props.valid = type || state || wmClass || netName || name || opacity || iconic || desktop;
            props.complete = (!c.type || type) && (!c.transient || transient) && (!c.state || state) && (!c.wmClass || wmClass)
                && (!c.netName || netName) && (!c.name || name) && (!c.opacity || opacity) && (!c.iconic || iconic)
                && (!c.desktop || desktop);
            if (!props.valid) {
                result.push_back(props);
                continue;
            }
            const bool isTransient = Xcb::cardinals(transient.get(), XCB_ATOM_WINDOW).has_value();
            props.kind = isTransient ? WindowKind::dialog : WindowKind::normal;
            if (const auto types = Xcb::cardinals(type.get(), XCB_ATOM_ATOM)) {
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
            if (const auto className = Xcb::wmClassName(wmClass.get()))
                props.wmClass = *className;
            if (const auto text = Xcb::bytes(netName.get(), atom(utf8String)))
                props.title = QString::fromUtf8(*text);
            else if (name && name->format == 8 && name->type != XCB_ATOM_NONE)
                props.title = name->type == atom(utf8String) ? QString::fromUtf8(*Xcb::bytes(name.get(), name->type))
                                                             : QString::fromLatin1(*Xcb::bytes(name.get(), name->type));
            if (const auto value = Xcb::cardinals(opacity.get(), XCB_ATOM_CARDINAL); value && !value->empty())
                props.opacity = double(value->front()) / double(0xffffffffu);
            if (const auto value = Xcb::cardinals(iconic.get(), atom(wmState)); value && !value->empty()) {
                props.iconic = value->front() == XCB_ICCCM_WM_STATE_ICONIC;
                props.normalState = value->front() == XCB_ICCCM_WM_STATE_NORMAL;
            }
            if (const auto value = Xcb::cardinals(desktop.get(), XCB_ATOM_CARDINAL); value && !value->empty())
                props.desktop = value->front();
            result.push_back(props);
        }
        return result;
    }

    std::vector<ClientProps> propsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline, int parts = partAll)
    {
        std::vector<std::pair<xcb_window_t, int>> wanted;
        for (const xcb_window_t window : windows)
            wanted.push_back({window, parts});
        std::vector<ClientProps> result;
        for (const WindowFacts &facts : factsOf(wanted, deadline))
            result.push_back(facts.props);
        return result;
    }

    // Facts of windows, kept or read ---------------------------------------------------------

    //! A window's whole attribute set: what its first read asks for.
    static constexpr int everyFact = partAll | factPid | factHints | factExtents;

    struct FactsRequest {
        xcb_window_t window = XCB_WINDOW_NONE;
        int asked = 0;
        unsigned int sequence = 0;
        std::optional<PidRequests::value_type> pid;
        PropCookies props;
        std::optional<xcb_get_property_cookie_t> hints, extents, shadows;
    };

    /*!
     * Asks for what is not kept of \a parts of \a window (everything when \a fresh); nothing
     * is sent when all of it is kept.
     */
    FactsRequest requestFacts(xcb_window_t window, int parts, bool fresh = false)
    {
        FactsRequest request;
        request.window = window;
        const WindowFacts *held = fresh ? nullptr : keptFacts(window);
        request.asked = parts & ~(held ? held->parts : 0);
        if (!request.asked)
            return request;
        subscribe(window);
        request.sequence = xcb_no_operation(connection).sequence; // marks where the reads start
        if (request.asked & factPid)
            request.pid = requestPids({window}).front();
        request.props = requestProps({window}, request.asked & partAll).front();
        if (request.asked & factHints)
            request.hints = xcb_icccm_get_wm_normal_hints_unchecked(connection, window);
        if (request.asked & factExtents) {
            request.extents = Xcb::getProperty(connection, window, atom(netFrameExtents), XCB_ATOM_CARDINAL, 4);
            request.shadows = Xcb::getProperty(connection, window, atom(gtkFrameExtents), XCB_ATOM_CARDINAL, 4);
        }
        return request;
    }

    //! What is kept of the window merged with the answers; the whole is kept when every answer came.
    WindowFacts collectFacts(const FactsRequest &request, Clock::time_point deadline)
    {
        // A request that asked nothing found all of it kept a moment ago, its owner running.
        const auto unasked = request.asked ? kept.windows.end() : kept.windows.find(request.window);
        const WindowFacts *held = unasked != kept.windows.end() ? &unasked->second : keptFacts(request.window);
        WindowFacts facts = held && (held->parts & ~request.asked) ? *held : WindowFacts{};
        if (!request.asked)
            return facts;
        bool complete = true;
        if (request.pid) {
            bool answered = false;
            facts.pid = collectPid(*request.pid, deadline, &answered);
            complete = complete && answered;
        }
        if (request.asked & partAll) {
            const ClientProps fresh = collectProps({request.props}, deadline).front();
            complete = complete && fresh.complete;
            ClientProps &props = facts.props;
            if (request.asked & partType)
                props.kind = fresh.kind;
            if (request.asked & partState)
                props.states = fresh.states;
            if (request.asked & partClass)
                props.wmClass = fresh.wmClass;
            if (request.asked & partTitle)
                props.title = fresh.title;
            if (request.asked & partOpacity)
                props.opacity = fresh.opacity;
            if (request.asked & partIconic) {
                props.iconic = fresh.iconic;
                props.normalState = fresh.normalState;
            }
            if (request.asked & partDesktop)
                props.desktop = fresh.desktop;
            props.valid = fresh.valid;
        } else {
            facts.props.valid = complete;
        }
        if (request.hints) {
            auto reply = Xcb::await<xcb_get_property_reply_t>(connection, *request.hints, deadline);
            xcb_size_hints_t hints{};
            facts.hints = reply && xcb_icccm_get_wm_size_hints_from_reply(&hints, reply.get()) ? std::optional(hints) : std::nullopt;
            complete = complete && reply;
        }
        if (request.extents) {
            auto extents = Xcb::await<xcb_get_property_reply_t>(connection, *request.extents, deadline);
            auto shadows = Xcb::await<xcb_get_property_reply_t>(connection, *request.shadows, deadline);
            facts.decorations = Xcb::frameMargins(extents.get());
            facts.shadows = Xcb::frameMargins(shadows.get());
            complete = complete && extents && shadows;
        }
        if (!complete) {
            lose(request.window);
            return facts;
        }
        const unsigned int earliest = facts.parts ? facts.sequence : request.sequence;
        facts.parts |= request.asked;
        facts.sequence = earliest;
        facts.props.valid = true;
        kept.windows[request.window] = facts;
        return facts;
    }

    //! Each window's facts with at least the parts asked for, read in one round trip at most.
    std::vector<WindowFacts> factsOf(const std::vector<std::pair<xcb_window_t, int>> &wanted, Clock::time_point deadline)
    {
        drainEvents();
        std::vector<FactsRequest> requests;
        for (const auto &[window, parts] : wanted)
            requests.push_back(requestFacts(window, parts));
        std::vector<WindowFacts> result;
        for (const FactsRequest &request : requests)
            result.push_back(collectFacts(request, deadline));
        return result;
    }

    //! What a snap reads of the desktop's windows: owners and kinds of all, everything of the active one.
    static std::vector<std::pair<xcb_window_t, int>> desktopWants(const Desktop &current, int parts)
    {
        std::vector<std::pair<xcb_window_t, int>> wanted;
        for (const xcb_window_t window : current.clients.value_or(std::vector<xcb_window_t>{}))
            wanted.push_back({window, window == current.active ? everyFact : parts});
        return wanted;
    }

    struct FrameCookies {
        xcb_window_t window = XCB_WINDOW_NONE;
        int extras = 0;
        int factParts = 0;
        bool fresh = false;
        unsigned int sequence = 0;
        FactsRequest facts;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        std::optional<xcb_randr_get_monitors_cookie_t> monitors;
        std::optional<QPoint> keptOrigin;
    };

    /*!
     * A frame read: the geometry always, and of the window's facts (its extents, for a write its
     * state and hints, \a factParts besides) and the primary monitor what is not kept, or all of
     * it when \a fresh.
     */
    FrameCookies requestFrame(xcb_window_t window, int extras, int factParts = factExtents, bool fresh = false)
    {
        FrameCookies c;
        c.window = window;
        c.extras = extras;
        c.factParts = factParts | factExtents | ((extras & withStateAndHints) ? partState | factHints : 0);
        c.fresh = fresh;
        subscribe(window);
        c.facts = requestFacts(window, c.factParts, fresh);
        c.geometry = xcb_get_geometry(connection, window);
        c.sequence = c.geometry.sequence;
        c.origin = xcb_translate_coordinates(connection, window, root, 0, 0);
        if ((extras & withOrigin) && hasRandr) {
            if (!fresh && kept.primaryOrigin)
                c.keptOrigin = kept.primaryOrigin;
            else
                c.monitors = xcb_randr_get_monitors(connection, root, 1);
        }
        return c;
    }

    //! The frame asked for; \a factsOut, when given, receives the window's facts read with it.
    std::optional<FrameRead> collectFrame(const FrameCookies &c, Clock::time_point deadline, WindowFacts *factsOut = nullptr)
    {
        auto geometry = Xcb::await<xcb_get_geometry_reply_t>(connection, c.geometry, deadline);
        auto origin = Xcb::await<xcb_translate_coordinates_reply_t>(connection, c.origin, deadline);
        const WindowFacts facts = collectFacts(c.facts, deadline);
        if (factsOut) {
            *factsOut = facts;
            // Facts that were all kept say nothing of whether the window still exists: the frame does.
            if (!c.facts.asked && (!geometry || !origin))
                factsOut->props.valid = false;
        }
        FrameRead frame;
        if (c.monitors) {
            auto monitors = Xcb::await<xcb_randr_get_monitors_reply_t>(connection, *c.monitors, deadline);
            frame.primaryOrigin = randrPrimaryOrigin(monitors.get());
            keepOrigin(monitors.get(), c.monitors->sequence);
        } else if (c.keptOrigin) {
            frame.primaryOrigin = *c.keptOrigin;
        }
        if (!geometry || !origin) {
            lose(c.window); // gone, or not answering in time
            return std::nullopt;
        }
        // Kept parts were current when the geometry was asked for; if an event about them came
        // with the answers they may not belong with it, so all of it is read again.
        const int keptParts = c.factParts & ~c.facts.asked;
        if (!c.fresh && (keptParts || c.keptOrigin)) {
            drainEvents();
            const WindowFacts *held = keptFacts(c.window);
            const bool stillKept = (!c.keptOrigin || kept.primaryOrigin == c.keptOrigin) && (!keptParts || (held && (held->parts & keptParts) == keptParts));
            if (!stillKept)
                return collectFrame(requestFrame(c.window, c.extras, c.factParts, true), deadline, factsOut);
        }
        if (c.extras & withStateAndHints) {
            frame.states = facts.props.states;
            frame.hints = facts.hints;
        }
        frame.decorations = facts.decorations;
        frame.shadows = facts.shadows;
        const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        frame.outer = client.marginsAdded(frame.decorations).marginsRemoved(frame.shadows);
        if (const auto it = kept.windows.find(c.window); it != kept.windows.end()) {
            it->second.outerSize = frame.outer.size();
            it->second.sizeSequence = c.sequence;
        }
        return frame;
    }

    std::optional<FrameRead> readFrame(xcb_window_t window, Clock::time_point deadline, int extras = withOrigin, bool fresh = false,
                                       int factParts = everyFact)
    {
        // A window's first read asks for its whole attribute set: the next reads of it are kept.
        drainEvents();
        return collectFrame(requestFrame(window, extras, factParts, fresh), deadline);
    }

    //! The size of \a window's frame as last read, while the window has not been configured since.
    [[nodiscard]] std::optional<QSize> keptOuterSize(xcb_window_t window)
    {
        drainEvents();
        const WindowFacts *held = keptFacts(window);
        return held && (held->parts & factExtents) ? held->outerSize : std::nullopt;
    }

    //! The window manager's top-level window that holds \a window.
    xcb_window_t frameWindow(xcb_window_t window, Clock::time_point deadline)
    {
        return Xcb::topLevels(connection, root, {window}, deadline).front();
    }

    void keepOrigin(const xcb_randr_get_monitors_reply_t *reply, unsigned int sequence)
    {
        if (!reply)
            return;
        kept.primaryOrigin = randrPrimaryOrigin(reply);
        kept.originSequence = sequence;
    }

    std::optional<xcb_size_hints_t> normalHints(xcb_window_t window, Clock::time_point deadline)
    {
        return factsOf({{window, everyFact}}, deadline).front().hints;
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
            // A real read of all the frame is made of, and only that: these reads race the window
            // manager's work.
            frame = readFrame(window, deadline, withOrigin, true, factExtents);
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
            // Events read in while waiting for the replies are already queued: look again at once.
            if (drainEvents() == 0)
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
            if (!watched.contains(window)) {
                // Configure notifications tell when the window manager has acted on a write.
                const xcb_window_t frame = frameWindow(window, deadline);
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                subscribe(window);
                if (frame != XCB_WINDOW_NONE && frame != window)
                    xcb_change_window_attributes(connection, frame, XCB_CW_EVENT_MASK, &mask);
                watched.insert(window, frame);
            }
            expectation.frame = watched.value(window);
            it = expectations.emplace(window, expectation).first;
        }
        it->second.written = Clock::now();
        it->second.sawConfigure = false;
        return it->second;
    }

    [[nodiscard]] bool isMaximised(const std::vector<uint32_t> &states) const
    {
        return std::find(states.begin(), states.end(), atom(stateMaximizedVert)) != states.end()
            || std::find(states.begin(), states.end(), atom(stateMaximizedHorz)) != states.end();
    }

    /*!
     * The window's frame, state and size hints before a write. Window managers ignore size
     * changes of maximised windows, so a maximised window first loses its maximised states; its
     * frame extents change with them, so the frame is read again once they are gone.
     */
    std::optional<FrameRead> readForWrite(xcb_window_t window, Clock::time_point deadline)
    {
        auto frame = keptBeforeWrite(window);
        if (!frame)
            frame = readFrame(window, deadline, withOrigin | withStateAndHints);
        if (!frame || !isMaximised(frame->states))
            return frame;
        flushWrites();
        forget(window);
        sendToRoot(window, atom(netWmState), {0 /* remove */, atom(stateMaximizedVert), atom(stateMaximizedHorz), 2, 0});
        while (frame && isMaximised(frame->states) && Clock::now() < deadline) {
            Xcb::waitReadable(connection, std::min(deadline, Clock::now() + settlePoll));
            drainEvents();
            frame = readFrame(window, deadline, withOrigin | withStateAndHints, true);
        }
        return frame;
    }

    /*!
     * What a write needs of the window when all of it is kept: extents, state, size hints and
     * the primary monitor. The frame's place is not among them and is left empty.
     */
    std::optional<FrameRead> keptBeforeWrite(xcb_window_t window)
    {
        drainEvents();
        const WindowFacts *held = keptFacts(window);
        constexpr int needed = factExtents | partState | factHints;
        if (!held || (held->parts & needed) != needed || (hasRandr && !kept.primaryOrigin))
            return std::nullopt;
        FrameRead frame;
        frame.decorations = held->decorations;
        frame.shadows = held->shadows;
        frame.primaryOrigin = kept.primaryOrigin.value_or(QPoint());
        frame.states = held->props.states;
        frame.hints = held->hints;
        return frame;
    }

    //! The frame a write starts from: read once for all writes of one turn.
    std::optional<FrameRead> frameBeforeWrite(xcb_window_t window, Clock::time_point deadline)
    {
        if (const auto pending = pendingWrites.find(window); pending != pendingWrites.end())
            return pending->second.before;
        return readForWrite(window, deadline);
    }

    //! Writes of one turn of the loop go out together, so the window manager configures once.
    void queueWrite(xcb_window_t window, const FrameRead &before, std::optional<QPoint> wmTopLeft, std::optional<QSize> clientSize)
    {
        const auto [it, added] = pendingWrites.try_emplace(window);
        PendingWrite &pending = it->second;
        if (added)
            pending.before = before;
        if (wmTopLeft)
            pending.wmTopLeft = wmTopLeft;
        if (clientSize)
            pending.clientSize = clientSize;
        if (!flushQueued) {
            flushQueued = true;
            QMetaObject::invokeMethod(q, [this] { flushWrites(); }, Qt::QueuedConnection);
        }
    }

    void flushWrites()
    {
        flushQueued = false;
        for (const auto &[window, pending] : pendingWrites) {
            uint32_t flags = gravityNorthWest | sourcePager;
            if (pending.wmTopLeft)
                flags |= moveFlags;
            if (pending.clientSize)
                flags |= sizeFlags;
            const QPoint topLeft = pending.wmTopLeft.value_or(QPoint());
            const QSize size = pending.clientSize.value_or(QSize());
            sendToRoot(window, atom(netMoveresizeWindow),
                       {flags, uint32_t(topLeft.x()), uint32_t(topLeft.y()), uint32_t(size.width()), uint32_t(size.height())});
        }
        pendingWrites.clear();
    }

    int writePosition(const AXElement &element, Point position)
    {
        const auto deadline = deadlineFor(element);
        if (!std::isfinite(position.x) || !std::isfinite(position.y))
            return AXError::illegalArgument;
        const auto window = xcb_window_t(element.window);
        const auto frame = frameBeforeWrite(window, deadline);
        if (!frame)
            return readFailure(deadline);
        const QPoint target = QPoint(int(std::lround(position.x)), int(std::lround(position.y))) + frame->primaryOrigin;
        // The window manager places its own frame; the shadows lie inside the client.
        const QPoint wmTopLeft = target - QPoint(frame->shadows.left(), frame->shadows.top());
        dropKeptSize(window);
        expectationFor(window, deadline).topLeft = target;
        queueWrite(window, *frame, wmTopLeft, std::nullopt);
        return AXError::success;
    }

    int writeSize(const AXElement &element, Size size)
    {
        const auto deadline = deadlineFor(element);
        if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0)
            return AXError::illegalArgument;
        const auto window = xcb_window_t(element.window);
        const auto frame = frameBeforeWrite(window, deadline);
        if (!frame)
            return readFailure(deadline);
        const QMargins outside = frame->decorations - frame->shadows;
        const QSize client(std::max(1, int(std::lround(size.width)) - outside.left() - outside.right()),
                           std::max(1, int(std::lround(size.height)) - outside.top() - outside.bottom()));
        const QSize expectedClient = frame->hints ? constrainedSize(client, *frame->hints) : client;
        dropKeptSize(window);
        expectationFor(window, deadline).outerSize = expectedClient.grownBy(outside);
        queueWrite(window, *frame, std::nullopt, client);
        return AXError::success;
    }

    // Applications -------------------------------------------------------------------------

    static bool processExists(qint32 pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

    //! The application of \a pid among the clients whose owners and properties are given.
    static std::optional<RunningApplication> applicationAmong(qint32 pid, const std::vector<qint32> &pids, const std::vector<ClientProps> &props,
                                                             xcb_atom_t skipTaskbar)
    {
        if (pid <= 0)
            return std::nullopt;
        RunningApplication application;
        application.processIdentifier = pid;
        bool found = false;
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] != pid)
                continue;
            found = true;
            const ClientProps &p = props[i];
            if (!p.wmClass.isEmpty() && !application.bundleIdentifier) {
                application.bundleIdentifier = QString::fromUtf8(p.wmClass);
                application.localizedName = application.bundleIdentifier;
            }
            if (p.valid && p.kind == WindowKind::normal && !p.has(skipTaskbar))
                application.isRegular = true;
        }
        return found ? std::optional(application) : std::nullopt;
    }

    //! The running application of \a pid, or of the active window's owner when \a pid is 0.
    std::optional<RunningApplication> applicationFor(qint32 pid)
    {
        const auto deadline = defaultDeadline();
        const Desktop current = desktop(deadline);
        if (!current.clients)
            return std::nullopt;
        std::vector<qint32> pids;
        std::vector<ClientProps> props;
        for (const WindowFacts &facts : factsOf(desktopWants(current, factPid | partType | partState | partClass), deadline)) {
            pids.push_back(facts.pid);
            props.push_back(facts.props);
        }
        if (pid == 0) {
            const auto active = std::find(current.clients->begin(), current.clients->end(), current.active);
            if (active == current.clients->end())
                return std::nullopt;
            pid = pids[size_t(active - current.clients->begin())];
        }
        return applicationAmong(pid, pids, props, atom(stateSkipTaskbar));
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
        const Desktop current = desktop(deadline);
        if (!current.clients)
            return readFailure(deadline);
        std::vector<qint32> pids;
        std::vector<ClientProps> states;
        for (const WindowFacts &facts : factsOf(desktopWants(current, factPid | partState), deadline)) {
            pids.push_back(facts.pid);
            states.push_back(facts.props);
        }
        std::vector<size_t> own;
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] == pid)
                own.push_back(i);
        }
        if (own.empty() && !processExists(pid))
            return AXError::invalidUIElement;
        const auto elementFor = [pid](xcb_window_t w) { return AXElement{AXElement::Kind::window, pid, w}; };
        if (attribute == QLatin1String("AXWindows")) {
            QList<AXElement> windows;
            for (const size_t i : own)
                windows.append(elementFor((*current.clients)[i]));
            value = windows;
            return AXError::success;
        }
        for (const size_t i : own) {
            if ((*current.clients)[i] == current.active) {
                value = elementFor(current.active);
                return AXError::success;
            }
        }
        for (const size_t i : own) {
            if (states[i].valid && !states[i].has(atom(stateHidden))) {
                value = elementFor((*current.clients)[i]);
                return AXError::success;
            }
        }
        return AXError::noValue;
    }

    int copyWindowAttribute(const AXElement &element, const QString &attribute, AXValue &value)
    {
        const auto deadline = deadlineFor(element);
        const auto window = xcb_window_t(element.window);
        if ((attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) && !expectations.count(window)) {
            drainEvents();
            if (const auto it = turnFrames.find(window); it != turnFrames.end()) {
                const TurnFrame &frame = it->second;
                if (attribute == QLatin1String("AXPosition"))
                    value = Point{double(frame.outer.x() - frame.primaryOrigin.x()), double(frame.outer.y() - frame.primaryOrigin.y())};
                else
                    value = Size{double(frame.outer.width()), double(frame.outer.height())};
                return AXError::success;
            }
        }
        if (attribute == QLatin1String("AXSize") && !expectations.count(window)) {
            if (const auto size = keptOuterSize(window)) {
                value = Size{double(size->width()), double(size->height())};
                return AXError::success;
            }
        }
        if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
            const auto frame = settledFrame(window, deadline);
            if (!frame)
                return readFailure(deadline);
            if (attribute == QLatin1String("AXPosition")) {
                value = Point{double(frame->outer.x() - frame->primaryOrigin.x()), double(frame->outer.y() - frame->primaryOrigin.y())};
            } else {
                value = Size{double(frame->outer.width()), double(frame->outer.height())};
            }
            return AXError::success;
        }
        if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
            value = activeWindow(deadline) == window;
            return AXError::success;
        }
        if (attribute == QLatin1String("AXCloseButton"))
            return closeButton(element, value);
        if (attribute == QLatin1String("AXEnhancedUserInterface"))
            return AXError::attributeUnsupported;
        int parts = 0;
        if (attribute == QLatin1String("AXRole") || attribute == QLatin1String("AXSubrole"))
            parts = partType;
        else if (attribute == QLatin1String("AXTitle"))
            parts = partTitle;
        else if (attribute == QLatin1String("AXMinimized"))
            parts = partState | partIconic;
        else if (attribute == QLatin1String("AXFullScreen"))
            parts = partState;
        else
            return AXError::attributeUnsupported;
        // The first read of a window asks for all of it: the reads that follow are kept.
        const ClientProps props = factsOf({{window, everyFact | parts}}, deadline).front().props;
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
        // Other requests keep their order after frame writes.
        flushWrites();
        const auto *flag = std::get_if<bool>(&value);
        const bool focusing = attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused");
        if (!focusing)
            focusedThisTurn = XCB_WINDOW_NONE;
        // Only making a window the active one has a meaning here.
        if (focusing && (!flag || !*flag))
            return AXError::illegalArgument;
        if (focusing && focusedThisTurn == window) {
            // The other attribute of the pair, written right after the one the window manager
            // already answered: still active, a second request and its wait would add nothing.
            if (desktop(deadlineFor(element)).active == window)
                return AXError::success;
            focusedThisTurn = XCB_WINDOW_NONE;
        }
        forget(window);
        kept.desktop.reset(); // these writes can change the active window
        if (focusing) {
            const auto deadline = deadlineFor(element);
            showDesktopOf(window, deadline);
            sendToRoot(window, atom(netActiveWindow), {sourcePagerValue, XCB_CURRENT_TIME, 0, 0, 0});
            const int result = awaitActive(window, deadline);
            if (result == AXError::success)
                noteFocusedThisTurn(window);
            return result;
        }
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

    //! Whether a window with \a props shows on the desktop in view (a window on every desktop does).
    static bool isOnCurrentDesktop(const ClientProps &props, const Desktop &current)
    {
        return !props.desktop || !current.currentDesktop || *props.desktop == 0xffffffffu || *props.desktop == *current.currentDesktop;
    }

    // Actions ------------------------------------------------------------------------------
    //
    // A request to the window manager is a client message, which the server always takes: it
    // says nothing of whether the window manager acted on it. So focusing and raising report
    // success only once the desktop shows the result (the active window, the stacking), within
    // the element's time-out; a window manager that refuses gives cannotComplete.

    static constexpr uint32_t sourcePagerValue = 2;

    /*!
     * Switches to the desktop of \a window when it is on another one: window managers do not
     * activate a window of another desktop on request (openbox marks it urgent instead).
     */
    void showDesktopOf(xcb_window_t window, Clock::time_point deadline)
    {
        const Desktop current = desktop(deadline);
        const ClientProps props = factsOf({{window, everyFact}}, deadline).front().props;
        if (!props.valid || isOnCurrentDesktop(props, current))
            return;
        sendToRoot(root, atom(netCurrentDesktop), {*props.desktop, XCB_CURRENT_TIME, 0, 0, 0});
    }

    /*!
     * The window a focus write of this turn of the loop saw become the active one: focusing
     * writes "AXMain" and then "AXFocused", and the second asks nothing of the window manager
     * while the window stays active. A write of another attribute (minimising) forgets it.
     */
    xcb_window_t focusedThisTurn = XCB_WINDOW_NONE;
    bool focusedTurnEndQueued = false;

    void noteFocusedThisTurn(xcb_window_t window)
    {
        focusedThisTurn = window;
        if (focusedTurnEndQueued)
            return;
        focusedTurnEndQueued = true;
        QTimer::singleShot(0, q, [this] {
            focusedTurnEndQueued = false;
            focusedThisTurn = XCB_WINDOW_NONE;
        });
    }

    //! Waits until _NET_ACTIVE_WINDOW names \a window.
    int awaitActive(xcb_window_t window, Clock::time_point deadline)
    {
        for (;;) {
            if (desktop(deadline).active == window)
                return AXError::success;
            if (Clock::now() >= deadline)
                return AXError::cannotComplete;
            Xcb::waitReadable(connection, deadline);
        }
    }

    /*!
     * Whether no ordinary window (normal or dialog, not kept above, not minimised) of the desktop
     * lies over \a window.
     */
    bool isFrontMost(xcb_window_t window, Clock::time_point deadline)
    {
        const Desktop current = desktop(deadline);
        if (!current.clients)
            return false;
        const auto facts = factsOf(desktopWants(current, partType | partState | partDesktop), deadline);
        for (size_t i = 0; i < current.clients->size(); ++i) {
            if ((*current.clients)[i] == window) {
                // First in the stacking, but not shown (minimised, on another desktop), is not in front.
                const ClientProps &own = facts[i].props;
                return own.valid && !own.has(atom(stateHidden)) && isOnCurrentDesktop(own, current);
            }
            const ClientProps &p = facts[i].props;
            if (p.valid && (p.kind == WindowKind::normal || p.kind == WindowKind::dialog) && !p.has(atom(stateAbove)) && !p.has(atom(stateHidden)))
                return false;
        }
        return false;
    }

    int raise(const AXElement &element)
    {
        const auto window = xcb_window_t(element.window);
        const auto deadline = deadlineFor(element);
        flushWrites();
        sendToRoot(window, atom(netRestackWindow), {sourcePagerValue, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        for (;;) {
            if (isFrontMost(window, deadline))
                return AXError::success;
            if (Clock::now() >= deadline)
                return AXError::cannotComplete;
            Xcb::waitReadable(connection, deadline);
        }
    }

    //! Whether \a window still exists; a close request for a gone one would reach nobody.
    bool exists(xcb_window_t window, Clock::time_point deadline)
    {
        return Xcb::await<xcb_get_window_attributes_reply_t>(connection, xcb_get_window_attributes(connection, window), deadline) != nullptr;
    }

    //! Asks the window manager to close \a window (it sends WM_DELETE_WINDOW); never KillClient.
    int close(xcb_window_t window, Clock::time_point deadline)
    {
        if (!exists(window, deadline))
            return readFailure(deadline);
        sendToRoot(window, atom(netCloseWindow), {XCB_CURRENT_TIME, sourcePagerValue, 0, 0, 0});
        return AXError::success;
    }

    //! The close button of \a window, there when the window manager allows closing it.
    int closeButton(const AXElement &element, AXValue &value)
    {
        const auto deadline = deadlineFor(element);
        const auto window = xcb_window_t(element.window);
        auto reply = Xcb::await<xcb_get_property_reply_t>(
            connection, Xcb::getProperty(connection, window, atom(netWmAllowedActions), XCB_ATOM_ATOM, 64), deadline);
        if (!reply)
            return readFailure(deadline);
        // Without the property the window manager says nothing against it.
        if (const auto actions = Xcb::cardinals(reply.get(), XCB_ATOM_ATOM);
            actions && std::find(actions->begin(), actions->end(), atom(actionClose)) == actions->end())
            return AXError::noValue;
        value = AXElement{AXElement::Kind::button, element.processIdentifier, element.window};
        return AXError::success;
    }

    //! The clients owned by \a pid, front-most first.
    std::vector<xcb_window_t> clientsOf(qint32 pid, Clock::time_point deadline)
    {
        const Desktop current = desktop(deadline);
        std::vector<xcb_window_t> own;
        if (!current.clients || pid <= 0)
            return own;
        const auto facts = factsOf(desktopWants(current, factPid), deadline);
        for (size_t i = 0; i < current.clients->size(); ++i) {
            if (facts[i].pid == pid)
                own.push_back((*current.clients)[i]);
        }
        return own;
    }

    //! Icons by process, kept while it runs (found missing too: the search is not cheap).
    QHash<qint32, std::optional<QImage>> icons;
    static constexpr qsizetype iconsBeforePruning = 64;

    std::optional<QImage> iconOf(qint32 pid)
    {
        if (const auto it = icons.constFind(pid); it != icons.constEnd() && processExists(pid))
            return *it;
        if (icons.size() >= iconsBeforePruning)
            icons.removeIf([](const auto &entry) { return !processExists(entry.key()); });
        const auto deadline = defaultDeadline();
        const std::vector<xcb_window_t> own = clientsOf(pid, deadline);
        if (own.empty()) {
            icons.remove(pid);
            return std::nullopt;
        }
        // The first normal window speaks for the application.
        xcb_window_t chosen = own.front();
        QByteArray wmClass;
        const auto props = propsOf(own, deadline, partType | partClass);
        for (size_t i = 0; i < own.size(); ++i) {
            if (props[i].valid && props[i].kind == WindowKind::normal) {
                chosen = own[i];
                wmClass = props[i].wmClass;
                break;
            }
        }
        std::optional<QImage> image = ApplicationIcon::fromDesktopEntry(QString::fromUtf8(wmClass));
        if (!image) {
            // At most 1 MiB of pictures: a 256 × 256 icon and its smaller sizes fit.
            auto reply = Xcb::await<xcb_get_property_reply_t>(
                connection, Xcb::getProperty(connection, chosen, atom(netWmIcon), XCB_ATOM_CARDINAL, 256 * 1024), deadline);
            if (const auto values = Xcb::cardinals(reply.get(), XCB_ATOM_CARDINAL))
                image = ApplicationIcon::fromNetWmIcon(*values);
        }
        icons.insert(pid, image);
        return image;
    }
};

X11Accessibility::X11Accessibility(QObject *parent)
    : Accessibility(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->own = XcbConnection::open();
    d->connection = d->own->get();
    if (d->own->hasError())
        return;
    d->root = d->own->root();
    const auto resVersion = Xcb::requestResVersion(d->connection);
    const auto randrVersion = Xcb::requestRandrVersion(d->connection);
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    d->hasRes = Xcb::hasClientIds(d->connection, resVersion, Private::defaultDeadline());
    d->hasRandr = Xcb::hasMonitors(d->connection, randrVersion, Private::defaultDeadline());
    // Activation of applications shows as changes of _NET_ACTIVE_WINDOW on the root window; the
    // root's configure notifications and RandR's tell when monitors change.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    if (d->hasRandr) {
        d->randrFirstEvent = Xcb::randrFirstEvent(d->connection);
        xcb_randr_select_input(d->connection, d->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    xcb_flush(d->connection);
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] { d->drainEvents(); });
    const xcb_window_t active = d->activeWindow(Private::defaultDeadline());
    if (active != XCB_WINDOW_NONE)
        d->lastActiveProcess = d->pidsOf({active}, Private::defaultDeadline()).front();
    // What later changes are measured against; it also selects every listed window's changes.
    d->readApplications();
}

X11Accessibility::~X11Accessibility()
{
    d->flushWrites();
    d->notifier.reset();
}

bool X11Accessibility::isConnected() const
{
    return d->own->isConnected();
}

bool X11Accessibility::isProcessTrusted()
{
    if (!isConnected())
        return false;
    d->drainEvents();
    if (d->kept.trusted)
        return *d->kept.trusted;
    const auto deadline = Private::defaultDeadline();
    const auto checkCookie = Xcb::getProperty(d->connection, d->root, d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1);
    const auto supportedCookie = Xcb::getProperty(d->connection, d->root, d->atom(netSupported), XCB_ATOM_ATOM, 4096);
    // A snap asks next for the desktop, its windows and the primary monitor: they share this
    // round trip. The window manager's check window and the windows the last turn found are
    // asked for at once as well; what the answers show to be another goes in a second one.
    const xcb_window_t guessedWm = d->guess.wmCheck;
    std::optional<xcb_get_property_cookie_t> guessedOwnCookie;
    if (guessedWm != XCB_WINDOW_NONE) {
        d->subscribe(guessedWm);
        guessedOwnCookie = Xcb::getProperty(d->connection, guessedWm, d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1);
    }
    std::optional<Private::DesktopCookies> desktopCookies;
    std::vector<Private::FactsRequest> factRequests;
    if (!d->kept.desktop) {
        desktopCookies = d->requestDesktop();
        Private::Desktop guessed;
        guessed.clients = d->guess.clients;
        guessed.active = d->guess.active;
        for (const auto &[window, parts] : Private::desktopWants(guessed, Private::factPid | Private::partType | Private::partState | Private::partClass))
            factRequests.push_back(d->requestFacts(window, parts));
    }
    std::optional<xcb_randr_get_monitors_cookie_t> monitorsCookie;
    if (d->hasRandr && !d->kept.primaryOrigin)
        monitorsCookie = xcb_randr_get_monitors(d->connection, d->root, 1);
    auto check = Xcb::await<xcb_get_property_reply_t>(d->connection, checkCookie, deadline);
    auto supported = Xcb::await<xcb_get_property_reply_t>(d->connection, supportedCookie, deadline);
    auto guessedOwn = guessedOwnCookie ? Xcb::await<xcb_get_property_reply_t>(d->connection, *guessedOwnCookie, deadline)
                                       : Xcb::adopt<xcb_get_property_reply_t>(nullptr);
    if (monitorsCookie)
        d->keepOrigin(Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, deadline).get(), monitorsCookie->sequence);
    for (const auto &request : factRequests)
        d->collectFacts(request, deadline);
    factRequests.clear();
    const auto wm = Xcb::cardinals(check.get(), XCB_ATOM_WINDOW);
    const auto atoms = Xcb::cardinals(supported.get(), XCB_ATOM_ATOM);
    if (desktopCookies) {
        const Private::Desktop current = d->collectDesktop(*desktopCookies, deadline);
        for (const auto &[window, parts] : Private::desktopWants(current, Private::factPid | Private::partType | Private::partState | Private::partClass))
            factRequests.push_back(d->requestFacts(window, parts));
    }
    const auto collectFacts = [&] {
        for (const auto &request : factRequests)
            d->collectFacts(request, deadline);
    };
    const auto keep = [&](bool trusted) {
        d->kept.trusted = trusted;
        d->kept.trustSequence = checkCookie.sequence;
        d->keepTrustForThisTurn();
        return trusted;
    };
    if (!wm || wm->empty() || !atoms || std::find(atoms->begin(), atoms->end(), d->atom(netActiveWindow)) == atoms->end()) {
        collectFacts();
        return check && supported ? keep(false) : false;
    }
    // A stale property from a window manager that quit names a window that no longer points to
    // itself. Its destruction shows as an event from now on.
    d->kept.wmCheck = wm->front();
    d->guess.wmCheck = wm->front();
    d->subscribe(wm->front());
    // Read in the first round trip when it was the window guessed (a gone one answered nothing then too).
    auto own = guessedOwnCookie && guessedWm == xcb_window_t(wm->front())
        ? std::move(guessedOwn)
        : Xcb::await<xcb_get_property_reply_t>(
              d->connection, Xcb::getProperty(d->connection, wm->front(), d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1), deadline);
    collectFacts();
    const auto self = Xcb::cardinals(own.get(), XCB_ATOM_WINDOW);
    const bool trusted = self && !self->empty() && self->front() == wm->front();
    return own || trusted ? keep(trusted) : trusted;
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
    d->flushWrites();
    switch (element.kind) {
    case AXElement::Kind::application:
        return d->copyApplicationAttribute(element, attribute, value);
    case AXElement::Kind::window:
        return d->copyWindowAttribute(element, attribute, value);
    case AXElement::Kind::button:
        if (attribute != QLatin1String("AXRole"))
            return AXError::attributeUnsupported;
        value = QStringLiteral("AXButton");
        return AXError::success;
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
    if (element.kind == AXElement::Kind::application || element.kind == AXElement::Kind::button)
        return AXError::attributeUnsupported;
    return AXError::invalidUIElement;
}

int X11Accessibility::performAction(const AXElement &element, const QString &action)
{
    if (!isConnected())
        return AXError::cannotComplete;
    if (element.kind == AXElement::Kind::window && action == QLatin1String("AXRaise"))
        return d->raise(element);
    if (element.kind == AXElement::Kind::button && action == QLatin1String("AXPress")) {
        d->flushWrites();
        return d->close(xcb_window_t(element.window), d->deadlineFor(element));
    }
    return element.isValid() ? AXError::attributeUnsupported : AXError::invalidUIElement;
}

QList<RunningApplication> X11Accessibility::runningApplications()
{
    if (!isConnected())
        return {};
    d->flushWrites();
    const auto deadline = Private::defaultDeadline();
    const Private::Desktop current = d->desktop(deadline);
    if (!current.clients)
        return {};
    std::vector<qint32> pids;
    std::vector<ClientProps> props;
    for (const auto &facts : d->factsOf(Private::desktopWants(current, Private::factPid | Private::partType | Private::partState | Private::partClass), deadline)) {
        pids.push_back(facts.pid);
        props.push_back(facts.props);
    }
    std::vector<qint32> owners;
    for (const qint32 pid : pids) {
        if (pid > 0 && std::find(owners.begin(), owners.end(), pid) == owners.end())
            owners.push_back(pid);
    }
    std::sort(owners.begin(), owners.end());
    QList<RunningApplication> applications;
    for (const qint32 pid : owners) {
        if (auto application = Private::applicationAmong(pid, pids, props, d->atom(stateSkipTaskbar)))
            applications.append(*application);
    }
    return applications;
}

std::optional<QImage> X11Accessibility::applicationIcon(qint32 processIdentifier)
{
    if (!isConnected())
        return std::nullopt;
    d->flushWrites();
    return d->iconOf(processIdentifier);
}

bool X11Accessibility::terminateApplication(qint32 processIdentifier)
{
    if (!isConnected())
        return false;
    d->flushWrites();
    const auto deadline = d->deadlineFor(createApplication(processIdentifier));
    bool delivered = false;
    for (const xcb_window_t window : d->clientsOf(processIdentifier, deadline))
        delivered = d->close(window, deadline) == AXError::success || delivered;
    return delivered;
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
    d->flushWrites();
    return d->applicationFor(0);
}

std::optional<RunningApplication> X11Accessibility::runningApplication(qint32 processIdentifier)
{
    if (!isConnected())
        return std::nullopt;
    return processIdentifier > 0 ? d->applicationFor(processIdentifier) : std::nullopt;
}

std::optional<QList<WindowListEntry>> X11Accessibility::windowList()
{
    if (!isConnected())
        return std::nullopt;
    d->flushWrites();
    const auto deadline = Private::defaultDeadline();
    const Private::Desktop current = d->desktop(deadline);
    const auto &all = current.clients;
    if (!all)
        return std::nullopt;
    // Everything about every window in one round trip at most: the frames' places, and of
    // their owners, kinds, states, titles, opacities, window states and desktops what is not kept.
    constexpr int listedFacts = Private::factPid | Private::partType | Private::partState | Private::partTitle | Private::partOpacity
        | Private::partIconic | Private::partDesktop;
    std::vector<Private::FrameCookies> frameRequests;
    for (const xcb_window_t window : *all)
        frameRequests.push_back(d->requestFrame(window, 0, listedFacts));
    const std::optional<QPoint> keptOrigin = d->kept.primaryOrigin;
    auto monitorsCookie = d->hasRandr && !keptOrigin ? std::optional(xcb_randr_get_monitors(d->connection, d->root, 1)) : std::nullopt;
    std::vector<qint32> pids;
    std::vector<ClientProps> props;
    std::vector<std::optional<FrameRead>> frames;
    for (const auto &request : frameRequests) {
        Private::WindowFacts facts;
        frames.push_back(d->collectFrame(request, deadline, &facts));
        pids.push_back(facts.pid);
        props.push_back(facts.props);
    }
    QPoint origin = keptOrigin.value_or(QPoint());
    if (keptOrigin) {
        // The monitors may have changed while the frames were read: then the origin is read too.
        d->drainEvents();
        if (d->kept.primaryOrigin != keptOrigin)
            monitorsCookie = xcb_randr_get_monitors(d->connection, d->root, 1);
    }
    if (monitorsCookie) {
        auto monitors = Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, deadline);
        origin = randrPrimaryOrigin(monitors.get());
        d->keepOrigin(monitors.get(), monitorsCookie->sequence);
    }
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
        if (const auto &frame = frames[i]) {
            entry.bounds = Rect(frame->outer.x() - origin.x(), frame->outer.y() - origin.y(), frame->outer.width(), frame->outer.height());
            d->keepFrameForThisTurn((*all)[i], frame->outer, origin, frameRequests[i].sequence);
        }
        entry.number = qint64((*all)[i]);
        entry.name = p.title;
        entry.alpha = p.opacity;
        // A window on another desktop is unmapped like a minimised one, and the catalogue lists
        // it as minimised too.
        entry.isOnscreen = p.normalState && !p.has(d->atom(stateHidden)) && Private::isOnCurrentDesktop(p, current);
        entries.append(entry);
    }
    return entries;
}
