// SPDX-License-Identifier: GPL-3.0-or-later
// The window list and the properties of windows, kept or read.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include "text/DisplayText.h"
#include "xcb/RandrPrimaryOrigin.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbWindows.h"

namespace
{
//! Longer than any title a switcher tile or a screen reader gives out.
constexpr qsizetype maxTitleLength = 512;
} // namespace

// Takes the kept desktop when there is one. A failed read and a desktop without an active window
// both leave the default value.
xcb_window_t X11Accessibility::Private::activeWindow(Clock::time_point deadline)
{
    return desktop(deadline).active;
}

// Sends all four reads without waiting, so collectDesktop needs about one round trip for the lot.
auto X11Accessibility::Private::requestDesktop() -> DesktopCookies
{
    // Braced initialisers are evaluated from left to right, so the active window is asked for
    // first and its sequence number marks the start of the whole read.
    return {Xcb::getProperty(connection, root, atom(netActiveWindow), XCB_ATOM_WINDOW, 1),
            Xcb::getProperty(connection, root, atom(netClientListStacking), XCB_ATOM_WINDOW, 4096),
            Xcb::getProperty(connection, root, atom(netClientList), XCB_ATOM_WINDOW, 4096),
            Xcb::getProperty(connection, root, atom(netCurrentDesktop), XCB_ATOM_CARDINAL, 1)};
}

// Each property may be missing by itself, and its field then keeps the default. Only a result with
// both an active window reply and a client list is kept for later calls.
auto X11Accessibility::Private::collectDesktop(const DesktopCookies &c, Clock::time_point deadline) -> Desktop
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
    // The stacking list is preferred because its order tells what is in front. The plain client
    // list steps in only when the stacking list can't be read.
    auto values = Xcb::cardinals(stacking.get(), XCB_ATOM_WINDOW);
    if (!values)
        values = Xcb::cardinals(list.get(), XCB_ATOM_WINDOW);
    // The property runs from bottom to top and is reversed here, so that the topmost window comes
    // first: 10, 20, 30 becomes 30, 20, 10. isFrontMost and windowList rely on this order.
    if (values)
        result.clients = std::vector<xcb_window_t>(values->rbegin(), values->rend());
    // A partial read is returned but not stored, so the next call asks again instead of repeating
    // the gap.
    if (activeReply && result.clients) {
        guess.clients = *result.clients;
        guess.active = result.active;
        kept.desktop = std::make_shared<Desktop>(result);
        kept.desktopSequence = c.active.sequence;
    }
    return result;
}

// Events that have already arrived are handled before the kept copy is used, as they may make it
// outdated. The caller gets its own copy, which stays unchanged if the kept one is dropped later.
auto X11Accessibility::Private::desktop(Clock::time_point deadline) -> Desktop
{
    drainEvents();
    if (kept.desktop)
        return *kept.desktop;
    return collectDesktop(requestDesktop(), deadline);
}

// No value means that neither list could be read, which is different from a desktop with no
// windows.
std::optional<std::vector<xcb_window_t>> X11Accessibility::Private::clients(Clock::time_point deadline)
{
    return desktop(deadline).clients;
}

// Asks two sources for each window, the X-Resource extension where the server has it and the
// window's own property, and leaves the choice to collectPid. The cookies keep the order of the
// windows.
auto X11Accessibility::Private::requestPids(const std::vector<xcb_window_t> &windows) -> PidRequests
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

// Awaits both replies before deriving the pid. Whether the window answered is judged by the
// property reply alone: a window without the property still answers, with an empty reply, while a
// null one means an error or a timeout.
qint32 X11Accessibility::Private::collectPid(const PidRequests::value_type &cookie, Clock::time_point deadline, bool *answered)
{
    const auto &[resCookie, pidCookie] = cookie;
    // Without the extension an empty reply of the same type takes its place, so the code below
    // needs no second path.
    auto clientIds = resCookie ? Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *resCookie, deadline)
                               : Xcb::adopt<xcb_res_query_client_ids_reply_t>(nullptr);
    auto property = Xcb::await<xcb_get_property_reply_t>(connection, pidCookie, deadline);
    if (answered)
        *answered = property != nullptr;
    return Xcb::ownerPid(clientIds.get(), property.get());
}

// Returns one pid for each window in the order given, so callers can match the two lists by index.
// Pids that are already kept are not asked for again.
std::vector<qint32> X11Accessibility::Private::pidsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline)
{
    std::vector<std::pair<xcb_window_t, int>> wanted;
    for (const xcb_window_t window : windows)
        wanted.push_back({window, factPid});
    std::vector<qint32> pids;
    for (const WindowFacts &facts : factsOf(wanted, deadline))
        pids.push_back(facts.pid);
    return pids;
}

// Sends only the properties whose bits are set in parts. The other cookies stay empty, which
// collectProps treats as not asked, not as failed.
auto X11Accessibility::Private::requestProps(const std::vector<xcb_window_t> &windows, int parts) -> std::vector<PropCookies>
{
    std::vector<PropCookies> requests;
    for (const xcb_window_t w : windows) {
        PropCookies c;
        // The type and the transient hint are read together, since the hint decides the kind when
        // no known type is listed.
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
            // The older title property comes in several encodings, so any type is accepted here
            // and collectProps decodes it by the type that arrives.
            c.name = Xcb::getProperty(connection, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024);
        }
        if (parts & partOpacity)
            c.opacity = Xcb::getProperty(connection, w, atom(netWmWindowOpacity), XCB_ATOM_CARDINAL, 1);
        // This property uses its own name as its type, hence the same atom twice.
        if (parts & partIconic)
            c.iconic = Xcb::getProperty(connection, w, atom(wmState), atom(wmState), 2);
        if (parts & partDesktop)
            c.desktop = Xcb::getProperty(connection, w, atom(netWmDesktop), XCB_ATOM_CARDINAL, 1);
        requests.push_back(c);
    }
    return requests;
}

// Gives one result for each request, in order. Valid means that at least one property was
// answered, complete that all those asked for were: when type and title are asked and only the
// type arrives in time, the result is valid but not complete.
std::vector<ClientProps> X11Accessibility::Private::collectProps(const std::vector<PropCookies> &requests, Clock::time_point deadline)
{
    // Gives a null reply both for a property that was not asked and for one that failed; the check
    // for completeness tells them apart by the cookie.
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
        // Each term passes if the property was not asked for or if its reply came.
        props.complete = (!c.type || type) && (!c.transient || transient) && (!c.state || state) && (!c.wmClass || wmClass)
            && (!c.netName || netName) && (!c.name || name) && (!c.opacity || opacity) && (!c.iconic || iconic)
            && (!c.desktop || desktop);
        if (!props.valid) {
            // The entry is added even for a window that is gone, so that results and requests keep
            // matching by index.
            result.push_back(props);
            continue;
        }
        // Sets the kind for windows that list no known type: being transient for another window
        // makes it a dialog.
        const bool isTransient = Xcb::cardinals(transient.get(), XCB_ATOM_WINDOW).has_value();
        props.kind = isTransient ? WindowKind::dialog : WindowKind::normal;
        // The first known type in the list overrides that default. An unknown type followed by the
        // dialog type gives a dialog, and a list with only unknown types changes nothing.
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
        // A window without the property gets an empty list of states, so each test for a state is
        // false.
        props.states = Xcb::cardinals(state.get(), XCB_ATOM_ATOM).value_or(std::vector<uint32_t>{});
        if (const auto className = Xcb::wmClassName(wmClass.get()))
            props.wmClass = *className;
        // The UTF-8 title wins over the older one. The older one is used only if it consists of
        // bytes, and is read as Latin-1 unless its type says UTF-8.
        if (const auto text = Xcb::bytes(netName.get(), atom(utf8String)))
            props.title = QString::fromUtf8(*text);
        else if (name && name->format == 8 && name->type != XCB_ATOM_NONE)
            props.title = name->type == atom(utf8String) ? QString::fromUtf8(*Xcb::bytes(name.get(), name->type))
                                                         : QString::fromLatin1(*Xcb::bytes(name.get(), name->type));
        // A title is the window's own text: shown in the switcher and read out as it may be shown.
        if (props.title)
            props.title = DisplayText::clean(*props.title, maxTitleLength);
        // The full 32-bit range maps to 0 to 1: 0xffffffff gives 1.0 and 0x80000000 about 0.5.
        // Without the property the default opacity stays.
        if (const auto value = Xcb::cardinals(opacity.get(), XCB_ATOM_CARDINAL); value && !value->empty())
            props.opacity = double(value->front()) / double(0xffffffffu);
        // The two flags are not opposites: a withdrawn window is neither iconic nor normal.
        if (const auto value = Xcb::cardinals(iconic.get(), atom(wmState)); value && !value->empty()) {
            props.iconic = value->front() == XCB_ICCCM_WM_STATE_ICONIC;
            props.normalState = value->front() == XCB_ICCCM_WM_STATE_NORMAL;
        }
        // Left empty when the property is missing, which isOnCurrentDesktop takes as being on the
        // current one.
        if (const auto value = Xcb::cardinals(desktop.get(), XCB_ATOM_CARDINAL); value && !value->empty())
            props.desktop = value->front();
        result.push_back(props);
    }
    return result;
}

// Gives one entry for each window in order, mixing kept and newly read properties. Callers need to
// look at valid before they use an entry.
std::vector<ClientProps> X11Accessibility::Private::propsOf(const std::vector<xcb_window_t> &windows, Clock::time_point deadline, int parts)
{
    std::vector<std::pair<xcb_window_t, int>> wanted;
    for (const xcb_window_t window : windows)
        wanted.push_back({window, parts});
    std::vector<ClientProps> result;
    for (const WindowFacts &facts : factsOf(wanted, deadline))
        result.push_back(facts.props);
    return result;
}

// Sends reads just for the parts that are not kept yet: with type and state held, a request for
// type, state and title asks for the title alone. A fresh request ignores what is held. The result
// must go to collectFacts, which awaits the replies.
auto X11Accessibility::Private::requestFacts(xcb_window_t window, int parts, bool fresh, bool askOwner) -> FactsRequest
{
    FactsRequest request;
    request.window = window;
    request.askOwner = askOwner;
    const WindowFacts *held = fresh ? nullptr : keptFacts(window, askOwner);
    request.asked = parts & ~(held ? held->parts : 0);
    if (!request.asked)
        return request;
    // Subscribing comes before the reads, so a change made after a value was read produces an
    // event. In the other order a change in between could go unnoticed and the kept value would be
    // stale.
    subscribe(window);
    request.sequence = xcb_no_operation(connection).sequence; // marks where the reads start
    if (request.asked & factPid)
        request.pid = requestPids({window}).front();
    // The mask removes the bits that are not window properties. If none remain, the cookies are
    // all empty.
    request.props = requestProps({window}, request.asked & partAll).front();
    if (request.asked & factHints)
        request.hints = xcb_icccm_get_wm_normal_hints_unchecked(connection, window);
    if (request.asked & factExtents) {
        request.extents = Xcb::getProperty(connection, window, atom(netFrameExtents), XCB_ATOM_CARDINAL, 4);
        request.shadows = Xcb::getProperty(connection, window, atom(gtkFrameExtents), XCB_ATOM_CARDINAL, 4);
    }
    return request;
}

// Merges the new replies into the facts held for the window and stores the result only if each
// reply arrived. Otherwise the caller still gets what did arrive.
auto X11Accessibility::Private::collectFacts(const FactsRequest &request, Clock::time_point deadline) -> WindowFacts
{
    // A request that asked nothing found all of it kept a moment ago, its owner running.
    const auto unasked = request.asked ? kept.windows.end() : kept.windows.find(request.window);
    const WindowFacts *held = unasked != kept.windows.end() ? &unasked->second : keptFacts(request.window, request.askOwner);
    // Held facts are the base only if they contain parts that this request did not ask for. If all
    // of them were read again, the record starts empty and takes the sequence number of the new
    // read.
    WindowFacts facts = held && (held->parts & ~request.asked) ? *held : WindowFacts{};
    if (!request.asked)
        return facts;
    bool complete = true;
    // The pid counts as read once the property request is answered, even if no pid could be found
    // in it.
    if (request.pid) {
        bool answered = false;
        facts.pid = collectPid(*request.pid, deadline, &answered);
        complete = complete && answered;
    }
    // Fields are copied one by one because the fresh properties hold defaults for the parts not
    // asked for; assigning the whole struct would wipe what was kept.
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
        // Validity follows the latest read, so facts held from earlier don't make a window that is
        // now gone look present.
        props.valid = fresh.valid;
    } else {
        // No window property was asked for, so only the pid request, if there was one, can have
        // failed by this point.
        facts.props.valid = complete;
    }
    if (request.hints) {
        auto reply = Xcb::await<xcb_get_property_reply_t>(connection, *request.hints, deadline);
        xcb_size_hints_t hints{};
        // A window without size hints is a complete answer too. It is kept as having none and not
        // asked about again.
        facts.hints = reply && xcb_icccm_get_wm_size_hints_from_reply(&hints, reply.get()) ? std::optional(hints) : std::nullopt;
        complete = complete && reply;
    }
    // requestFacts sends the extents and the shadows together, so the one check covers both
    // cookies.
    if (request.extents) {
        auto extents = Xcb::await<xcb_get_property_reply_t>(connection, *request.extents, deadline);
        auto shadows = Xcb::await<xcb_get_property_reply_t>(connection, *request.shadows, deadline);
        facts.decorations = Xcb::frameMargins(extents.get());
        facts.shadows = Xcb::frameMargins(shadows.get());
        complete = complete && extents && shadows;
    }
    // A single missing reply keeps the whole merge out of the store, as a default would otherwise
    // pass for a real value in later reads.
    if (!complete) {
        lose(request.window);
        return facts;
    }
    // A merged record is as old as its oldest part. If parts were held from sequence 100 and new
    // ones are read at 150, it stays at 100.
    const unsigned int earliest = facts.parts ? facts.sequence : request.sequence;
    facts.parts |= request.asked;
    facts.sequence = earliest;
    facts.props.valid = true;
    kept.windows[request.window] = facts;
    return facts;
}

// Sends the requests for all windows before it awaits the first reply, so ten windows take about
// as long as one. Results keep the order of the wanted list, duplicates included.
auto X11Accessibility::Private::factsOf(const std::vector<std::pair<xcb_window_t, int>> &wanted, Clock::time_point deadline,
                                       bool askOwners) -> std::vector<WindowFacts>
{
    drainEvents();
    std::vector<FactsRequest> requests;
    // Joining this loop with the one below would cost a round trip for each window.
    for (const auto &[window, parts] : wanted)
        requests.push_back(requestFacts(window, parts, false, askOwners));
    std::vector<WindowFacts> result;
    for (const FactsRequest &request : requests)
        result.push_back(collectFacts(request, deadline));
    return result;
}

// Asks for the given parts of each client but for everything about the active one, so later reads
// about that window can be answered from what is kept. The order is that of the client list, and
// without a list the result is empty.
std::vector<std::pair<xcb_window_t, int>> X11Accessibility::Private::desktopWants(const Desktop &current, int parts)
{
    std::vector<std::pair<xcb_window_t, int>> wanted;
    for (const xcb_window_t window : current.clients.value_or(std::vector<xcb_window_t>{}))
        wanted.push_back({window, window == current.active ? everyFact : parts});
    return wanted;
}

// Gives no value both for a window that sets no hints and for one that could not be read.
std::optional<xcb_size_hints_t> X11Accessibility::Private::normalHints(xcb_window_t window, Clock::time_point deadline)
{
    return factsOf({{window, everyFact}}, deadline).front().hints;
}

// Position and size use the cheapest source that has them: a frame remembered for this turn, then
// for the size alone a kept outer size, then settledFrame. The other attributes come from the
// desktop or from the window's facts.
int X11Accessibility::Private::copyWindowAttribute(const AXElement &element, const QString &attribute, AXValue &value)
{
    const auto deadline = deadlineFor(element);
    const auto window = xcb_window_t(element.window);
    // A window with an entry in expectations skips the remembered values and goes on to
    // settledFrame.
    if ((attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) && !expectations.count(window)) {
        drainEvents();
        if (const auto it = turnFrames.find(window); it != turnFrames.end()) {
            const TurnFrame &frame = it->second;
            // Positions are relative to the primary monitor, not to the root window. With the
            // primary monitor starting at x 1920, an outer x of 2020 becomes 100 and an outer x of
            // 100 becomes -1820.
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
    // Names the parts the attribute depends on. An unknown attribute returns here, before anything
    // is asked of the server.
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
        // Only ordinary windows and dialogs have the window role. A utility window gets the
        // unknown role here and is told apart by its subrole.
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
        // Docks, desktops and the kinds grouped as other end up here.
        default:
            value = QStringLiteral("AXUnknown");
        }
    } else if (attribute == QLatin1String("AXTitle")) {
        // A window that has no title reports no value, which differs from one whose title is
        // empty.
        if (!props.title)
            return AXError::noValue;
        value = *props.title;
    } else if (attribute == QLatin1String("AXMinimized")) {
        // Either sign is enough: the hidden state set by the window manager or the iconic value in
        // the window state.
        value = props.has(atom(stateHidden)) || props.iconic;
    } else if (attribute == QLatin1String("AXFullScreen")) {
        value = props.has(atom(stateFullscreen));
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

// Missing information counts as being on the current desktop, both for the window and for the
// desktop itself. The value 0xffffffff marks a window shown on all desktops. A window on desktop 1
// while desktop 0 is current gives false. showDesktopOf depends on the missing case giving true.
bool X11Accessibility::Private::isOnCurrentDesktop(const ClientProps &props, const Desktop &current)
{
    return !props.desktop || !current.currentDesktop || *props.desktop == 0xffffffffu || *props.desktop == *current.currentDesktop;
}

// Works in three steps: send all requests, collect the replies, then build the entries once the
// monitor origin is settled. No value means that there is no connection or no client list; a
// single window that can't be read is just left out. Entries run from the topmost window down.
std::optional<QList<WindowListEntry>> X11Accessibility::windowList()
{
    if (!isConnected())
        return std::nullopt;
    // Pending frame writes are sent first, so the frames read below come after them.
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
    // Requests, pids, properties and frames each get one element for every client, because the
    // last loop finds them by the same index.
    std::vector<Private::FrameCookies> frameRequests;
    for (const xcb_window_t window : *all)
        frameRequests.push_back(d->requestFrame(window, 0, listedFacts, false, false));
    // A copy is taken so that it can be compared after the replies are in. The monitors are asked
    // for now only if no origin is kept and the server has RandR.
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
    // Without a kept origin and without RandR this stays at 0, 0, and bounds are then plain root
    // coordinates.
    QPoint origin = keptOrigin.value_or(QPoint());
    if (keptOrigin) {
        // The monitors may have changed while the frames were read: then the origin is read too.
        d->drainEvents();
        // A kept origin that was dropped compares as different too, so this covers both a changed
        // and a missing one.
        if (d->kept.primaryOrigin != keptOrigin)
            monitorsCookie = xcb_randr_get_monitors(d->connection, d->root, 1);
    }
    if (monitorsCookie) {
        auto monitors = Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, deadline);
        origin = randrPrimaryOrigin(monitors.get());
        // Stored together with the sequence number of its request, so later calls can do without
        // this read.
        d->keepOrigin(monitors.get(), monitorsCookie->sequence);
    }
    QList<WindowListEntry> entries;
    for (size_t i = 0; i < all->size(); ++i) {
        const ClientProps &p = props[i];
        // The desktop's own window is not listed, nor are windows that gave no valid answer.
        if (!p.valid || p.kind == WindowKind::desktop)
            continue;
        WindowListEntry entry;
        // Docks get the highest layer, ordinary windows and dialogs 0, and the rest 3. A dialog
        // that is kept above others falls into the last group, so it gets 3.
        if (p.kind == WindowKind::dock)
            entry.layer = 20;
        else if ((p.kind == WindowKind::normal || p.kind == WindowKind::dialog) && !p.has(d->atom(stateAbove)))
            entry.layer = 0;
        else
            entry.layer = 3;
        // A pid of zero or less means no owner was found, and the entry then keeps its default.
        if (pids[i] > 0)
            entry.ownerPID = pids[i];
        // A window whose frame could not be read is still listed, with default bounds.
        if (const auto &frame = frames[i]) {
            entry.bounds = Rect(frame->outer.x() - origin.x(), frame->outer.y() - origin.y(), frame->outer.width(), frame->outer.height());
            // The frame is stored with the origin used for these bounds, so that both belong to
            // the same coordinates.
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
