// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: the state X11Accessibility keeps and the parts of its work, one
// concern to a file: the event watching and what it drops of the kept reads
// (X11AccessibilityEvents.cpp), the window list and properties reader
// (X11AccessibilityWindowList.cpp), frame reads, writes and their read-back
// (X11AccessibilityFrames.cpp), focus, raise and close requests (X11AccessibilityRequests.cpp),
// and the process and application facts (X11AccessibilityApplications.cpp).

#include "accessibility/X11Accessibility.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbReply.h"

#include <QHash>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace X11AccessibilityInternal
{
using Clock = Xcb::Clock;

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

inline constexpr const char *atomNames[] = {
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",
    "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_MOVERESIZE_WINDOW", "_NET_WM_WINDOW_OPACITY", "WM_STATE", "WM_CHANGE_STATE",
    "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_RESTACK_WINDOW", "_NET_CLOSE_WINDOW", "_NET_WM_ICON", "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_CLOSE",
};
static_assert(std::size(atomNames) == atomCount, "one name for each atom");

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

inline int readFailure(Clock::time_point deadline)
{
    return Clock::now() >= deadline ? AXError::cannotComplete : AXError::invalidUIElement;
}
} // namespace X11AccessibilityInternal

// Only the files of X11Accessibility include this header.
using namespace X11AccessibilityInternal;

struct X11Accessibility::Private {
    // The connection, its atoms and the time-outs (X11Accessibility.cpp) --------------------------
    X11Accessibility *q = nullptr;
    // Its own: what is kept is dropped by the events this connection selected, told apart by
    // the sequence numbers of its own requests.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    bool hasRes = false;
    bool hasRandr = false;
    std::unique_ptr<XcbEventReader> events;
    QHash<qint32, double> applicationTimeouts;
    QHash<quint64, double> windowTimeouts;
    uint8_t randrFirstEvent = 0;

    [[nodiscard]] xcb_atom_t atom(Atom a) const { return atoms[a]; }

    [[nodiscard]] Clock::time_point deadlineFor(const AXElement &element) const;
    [[nodiscard]] static Clock::time_point defaultDeadline();

    // Kept reads and the events that drop them (X11AccessibilityEvents.cpp) -----------------------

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
    void keepTrustForThisTurn();

    //! Selects \a window's changes before anything of it is read, so a later change shows as an event.
    void subscribe(xcb_window_t window);

    /*!
     * What is kept of \a window. With \a askOwner, an owner known to have quit takes it along:
     * the window goes before the server's notice of it can have come. Reads of the whole window
     * list do not ask (that would be a system call per window at every snap): they learn of
     * quits from the windows' destruction, which events handled before every read bring in.
     */
    [[nodiscard]] const WindowFacts *keptFacts(xcb_window_t window, bool askOwner = true);

    void forget(xcb_window_t window);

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

    void keepFrameForThisTurn(xcb_window_t window, const QRect &outer, QPoint origin, unsigned int sequence);

    void dropTurnFrame(xcb_window_t window, unsigned int eventSequence);

    /*!
     * A write moves and sizes the frame and changes nothing else that is kept of the window: what
     * the window manager changes besides (its states, its extents) shows as events like any other
     * change, and the read that verifies the write reads the extents afresh anyway. So only the
     * frame's size goes, and snapping the same window again reads of it only what is always read.
     */
    void dropKeptSize(xcb_window_t window);

    /*!
     * A read of \a window failed: it may be gone, and its selection with it (selecting on a gone
     * window fails without a word). A window made later may take its id, so nothing of it is
     * kept and the next read selects its changes again.
     */
    void lose(xcb_window_t window);

    [[nodiscard]] bool isKeptProperty(xcb_atom_t property) const;

    void dropWindow(xcb_window_t window, unsigned int eventSequence);

    void dropTrust(unsigned int eventSequence);

    void dropOrigin(unsigned int eventSequence);
    qint32 lastActiveProcess = 0;
    bool activationCheckQueued = false;
    //! The window list's owners and its hidden windows as last seen, for applicationsChanged.
    QSet<qint32> listedOwners;
    QHash<xcb_window_t, bool> listedHidden;
    bool applicationsCheckQueued = false;

    void handleEvent(const xcb_generic_event_t *event);

    //! Handles every event that has arrived; returns how many there were.
    int drainEvents();

    void queueApplicationsCheck();

    /*!
     * Reads the window list's owners and which listed windows are hidden; tells whether an owner
     * came or went, or a window that stayed listed was hidden or shown. A list that cannot be
     * read changes nothing.
     */
    bool readApplications();

    void checkApplications();

    void checkActivation();

    // The window list and window properties (X11AccessibilityWindowList.cpp) ----------------------

    xcb_window_t activeWindow(Clock::time_point deadline);

    //! The managed windows, front-most first, and the active one, read in one round trip.
    struct Desktop {
        std::optional<std::vector<xcb_window_t>> clients;
        xcb_window_t active = XCB_WINDOW_NONE;
        std::optional<uint32_t> currentDesktop;
    };

    struct DesktopCookies {
        xcb_get_property_cookie_t active, stacking, list, current;
    };

    DesktopCookies requestDesktop();

    Desktop collectDesktop(const DesktopCookies &c, Clock::time_point deadline);

    Desktop desktop(Clock::time_point deadline);

    std::optional<std::vector<xcb_window_t>> clients(Clock::time_point deadline);

    // Owner processes: the X-Resource client pid, else _NET_WM_PID; 0 if unknown. Requests are
    // sent first and collected later, so several kinds of read share one round trip.
    using PidRequests = std::vector<std::pair<std::optional<xcb_res_query_client_ids_cookie_t>, xcb_get_property_cookie_t>>;

    PidRequests requestPids(const std::vector<xcb_window_t> &windows);

    //! One window's owner; \a answered tells whether the window answered at all.
    qint32 collectPid(const PidRequests::value_type &cookie, Clock::time_point deadline, bool *answered = nullptr);

    std::vector<qint32> pidsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline);

    // Window properties, only the parts a read needs.
    enum PropPart { partType = 1, partState = 2, partClass = 4, partTitle = 8, partOpacity = 16, partIconic = 32, partDesktop = 512, partAll = 63 | 512 };
    //! Parts of a window's facts beyond its properties.
    static constexpr int factPid = 64, factHints = 128, factExtents = 256;

    struct PropCookies {
        std::optional<xcb_get_property_cookie_t> type, transient, state, wmClass, netName, name, opacity, iconic, desktop;
    };

    std::vector<PropCookies> requestProps(const std::vector<xcb_window_t> &windows, int parts);

    std::vector<ClientProps> collectProps(const std::vector<PropCookies> &requests, Clock::time_point deadline);

    std::vector<ClientProps> propsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline, int parts = partAll);

    //! A window's whole attribute set: what its first read asks for.
    static constexpr int everyFact = partAll | factPid | factHints | factExtents;

    struct FactsRequest {
        xcb_window_t window = XCB_WINDOW_NONE;
        int asked = 0;
        unsigned int sequence = 0;
        std::optional<PidRequests::value_type> pid;
        PropCookies props;
        std::optional<xcb_get_property_cookie_t> hints, extents, shadows;
        bool askOwner = true;
    };

    /*!
     * Asks for what is not kept of \a parts of \a window (everything when \a fresh); nothing
     * is sent when all of it is kept.
     */
    FactsRequest requestFacts(xcb_window_t window, int parts, bool fresh = false, bool askOwner = true);

    //! What is kept of the window merged with the answers; the whole is kept when every answer came.
    WindowFacts collectFacts(const FactsRequest &request, Clock::time_point deadline);

    //! Each window's facts with at least the parts asked for, read in one round trip at most.
    //! \a askOwners as keptFacts() takes it: false for a read of the whole window list.
    std::vector<WindowFacts> factsOf(const std::vector<std::pair<xcb_window_t, int>> &wanted, Clock::time_point deadline,
                                     bool askOwners = true);

    //! What a snap reads of the desktop's windows: owners and kinds of all, everything of the active one.
    static std::vector<std::pair<xcb_window_t, int>> desktopWants(const Desktop &current, int parts);

    std::optional<xcb_size_hints_t> normalHints(xcb_window_t window, Clock::time_point deadline);

    int copyWindowAttribute(const AXElement &element, const QString &attribute, AXValue &value);

    //! Whether a window with \a props shows on the desktop in view (a window on every desktop does).
    static bool isOnCurrentDesktop(const ClientProps &props, const Desktop &current);

    // Frames read, written and read back (X11AccessibilityFrames.cpp) -----------------------------
    std::map<xcb_window_t, Expectation> expectations;
    QHash<xcb_window_t, xcb_window_t> watched;
 // client → its frame window
    std::map<xcb_window_t, PendingWrite> pendingWrites;
    bool flushQueued = false;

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
     * it when \a fresh. \a askOwner as keptFacts() takes it.
     */
    FrameCookies requestFrame(xcb_window_t window, int extras, int factParts = factExtents, bool fresh = false, bool askOwner = true);

    //! The frame asked for; \a factsOut, when given, receives the window's facts read with it.
    std::optional<FrameRead> collectFrame(const FrameCookies &c, Clock::time_point deadline, WindowFacts *factsOut = nullptr);

    std::optional<FrameRead> readFrame(xcb_window_t window, Clock::time_point deadline, int extras = withOrigin, bool fresh = false,
                                       int factParts = everyFact);

    //! The size of \a window's frame as last read, while the window has not been configured since.
    [[nodiscard]] std::optional<QSize> keptOuterSize(xcb_window_t window);

    //! The window manager's top-level window that holds \a window.
    xcb_window_t frameWindow(xcb_window_t window, Clock::time_point deadline);

    void keepOrigin(const xcb_randr_get_monitors_reply_t *reply, unsigned int sequence);

    //! The frame once a pending write to \a window has been taken or the time-out passed.
    std::optional<FrameRead> settledFrame(xcb_window_t window, Clock::time_point deadline);

    Expectation &expectationFor(xcb_window_t window, Clock::time_point deadline);

    [[nodiscard]] bool isMaximised(const std::vector<uint32_t> &states) const;

    /*!
     * The window's frame, state and size hints before a write. Window managers ignore size
     * changes of maximised windows, so a maximised window first loses its maximised states; its
     * frame extents change with them, so the frame is read again once they are gone.
     */
    std::optional<FrameRead> readForWrite(xcb_window_t window, Clock::time_point deadline);

    /*!
     * What a write needs of the window when all of it is kept: extents, state, size hints and
     * the primary monitor. The frame's place is not among them and is left empty.
     */
    std::optional<FrameRead> keptBeforeWrite(xcb_window_t window);

    //! The frame a write starts from: read once for all writes of one turn.
    std::optional<FrameRead> frameBeforeWrite(xcb_window_t window, Clock::time_point deadline);

    //! Writes of one turn of the loop go out together, so the window manager configures once.
    void queueWrite(xcb_window_t window, const FrameRead &before, std::optional<QPoint> wmTopLeft, std::optional<QSize> clientSize);

    void flushWrites();

    int writePosition(const AXElement &element, Point position);

    int writeSize(const AXElement &element, Size size);

    // Requests to the window manager (X11AccessibilityRequests.cpp) -------------------------------

    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data);

    int setWindowAttribute(const AXElement &element, const QString &attribute, const AXValue &value);

    // A request to the window manager is a client message, which the server always takes: it
    // says nothing of whether the window manager acted on it. So focusing and raising report
    // success only once the desktop shows the result (the active window, the stacking), within
    // the element's time-out; a window manager that refuses gives cannotComplete.

    static constexpr uint32_t sourcePagerValue = 2;

    /*!
     * Switches to the desktop of \a window when it is on another one: window managers do not
     * activate a window of another desktop on request (openbox marks it urgent instead).
     */
    void showDesktopOf(xcb_window_t window, Clock::time_point deadline);

    /*!
     * The window a focus write of this turn of the loop saw become the active one: focusing
     * writes "AXMain" and then "AXFocused", and the second asks nothing of the window manager
     * while the window stays active. A write of another attribute (minimising) forgets it.
     */
    xcb_window_t focusedThisTurn = XCB_WINDOW_NONE;
    bool focusedTurnEndQueued = false;

    void noteFocusedThisTurn(xcb_window_t window);

    //! Waits until _NET_ACTIVE_WINDOW names \a window.
    int awaitActive(xcb_window_t window, Clock::time_point deadline);

    /*!
     * Whether no ordinary window (normal or dialog, not kept above, not minimised) of the desktop
     * lies over \a window.
     */
    bool isFrontMost(xcb_window_t window, Clock::time_point deadline);

    int raise(const AXElement &element);

    //! Whether \a window still exists; a close request for a gone one would reach nobody.
    bool exists(xcb_window_t window, Clock::time_point deadline);

    //! Asks the window manager to close \a window (it sends WM_DELETE_WINDOW); never KillClient.
    int close(xcb_window_t window, Clock::time_point deadline);

    //! The close button of \a window, there when the window manager allows closing it.
    int closeButton(const AXElement &element, AXValue &value);

    // Processes and applications (X11AccessibilityApplications.cpp) -------------------------------

    static bool processExists(qint32 pid);

    //! The application of \a pid among the clients whose owners and properties are given.
    static std::optional<RunningApplication> applicationAmong(qint32 pid, const std::vector<qint32> &pids, const std::vector<ClientProps> &props,
                                                             xcb_atom_t skipTaskbar);

    //! The running application of \a pid, or of the active window's owner when \a pid is 0.
    std::optional<RunningApplication> applicationFor(qint32 pid);

    int copyApplicationAttribute(const AXElement &element, const QString &attribute, AXValue &value);

    //! The clients owned by \a pid, front-most first.
    std::vector<xcb_window_t> clientsOf(qint32 pid, Clock::time_point deadline);

    //! Icons by process, kept while it runs (found missing too: the search is not cheap).
    QHash<qint32, std::optional<QImage>> icons;
    static constexpr qsizetype iconsBeforePruning = 64;

    std::optional<QImage> iconOf(qint32 pid);
};
