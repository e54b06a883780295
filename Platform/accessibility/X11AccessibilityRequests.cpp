// SPDX-License-Identifier: GPL-3.0-or-later
// Focus, raise and close: requests to the window manager, and whether it acted on them.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include "xcb/XcbProperties.h"

#include <QTimer>

// Turns focus, raise, minimise, full screen and close into client messages on the root window, and
// for focus and raise then watches whether the window manager complied. Those two loop until one
// shared deadline: read the desktop state, compare, sleep until the connection has something to
// read. The other requests report success once the message is sent. Frame writes that are still
// pending go out before any of these requests, so the server sees them in the order they were
// made. A window confirmed as active is remembered until the event loop runs again, which lets
// AXMain and AXFocused written as a pair cost one request.
void X11Accessibility::Private::sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The window manager selects these two masks on the root window, so the event reaches it
    // although it names another window.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // Without the flush the message could stay in the output buffer while the caller already waits
    // for its effect.
    xcb_flush(connection);
}

// Position and size go straight to the frame writers and return from there. Everything below them
// first sends pending frame writes and drops kept state, even when the attribute turns out to be
// unsupported.
int X11Accessibility::Private::setWindowAttribute(const AXElement &element, const QString &attribute, const AXValue &value)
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
    // Minimising or full screen can move the focus, so after such a request the shortcut for a
    // repeated focus no longer holds.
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
        // The window lost the focus in between, so the full request below runs again.
        focusedThisTurn = XCB_WINDOW_NONE;
    }
    forget(window);
    kept.desktop.reset(); // these writes can change the active window
    if (focusing) {
        const auto deadline = deadlineFor(element);
        // The desktop switch is sent before the activation, so the window manager handles them in
        // that order. Both, and the wait after them, share one deadline.
        showDesktopOf(window, deadline);
        sendToRoot(window, atom(netActiveWindow), {sourcePagerValue, XCB_CURRENT_TIME, 0, 0, 0});
        const int result = awaitActive(window, deadline);
        // Only a focus the window manager confirmed is remembered; after a timeout the second
        // attribute of the pair sends its own request.
        if (result == AXError::success)
            noteFocusedThisTurn(window);
        return result;
    }
    if (attribute == QLatin1String("AXMinimized")) {
        if (!flag)
            return AXError::illegalArgument;
        // Iconifying has its own message, while restoring is done by activating the window, so
        // clearing AXMinimized also asks for the focus.
        if (*flag)
            sendToRoot(window, atom(wmChangeState), {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
        else
            sendToRoot(window, atom(netActiveWindow), {2, XCB_CURRENT_TIME, 0, 0, 0});
        return AXError::success;
    }
    if (attribute == QLatin1String("AXFullScreen")) {
        if (!flag)
            return AXError::illegalArgument;
        // The first value adds the state (1) or removes it (0). The zero after the atom says that
        // no second state changes with it.
        sendToRoot(window, atom(netWmState), {*flag ? 1u : 0u, atom(stateFullscreen), 0, 2, 0});
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

// Does nothing when the window's properties can't be read or when it already counts as being on
// the current desktop. With the window on desktop 2 and desktop 0 shown, it asks for desktop 2.
void X11Accessibility::Private::showDesktopOf(xcb_window_t window, Clock::time_point deadline)
{
    const Desktop current = desktop(deadline);
    const ClientProps props = factsOf({{window, everyFact}}, deadline).front().props;
    if (!props.valid || isOnCurrentDesktop(props, current))
        return;
    // The window's desktop has a value here, because isOnCurrentDesktop returns true when it is
    // missing.
    sendToRoot(root, atom(netCurrentDesktop), {*props.desktop, XCB_CURRENT_TIME, 0, 0, 0});
}

// One timer serves a whole turn: focusing A and then B before it fires leaves B remembered, and
// the single callback clears it.
void X11Accessibility::Private::noteFocusedThisTurn(xcb_window_t window)
{
    focusedThisTurn = window;
    if (focusedTurnEndQueued)
        return;
    focusedTurnEndQueued = true;
    // With q as the context object, Qt drops the callback if q is destroyed first.
    QTimer::singleShot(0, q, [this] {
        focusedTurnEndQueued = false;
        focusedThisTurn = XCB_WINDOW_NONE;
    });
}

// Checks before it looks at the clock, so a window that is already active succeeds at once, and
// even an expired deadline gets one comparison.
int X11Accessibility::Private::awaitActive(xcb_window_t window, Clock::time_point deadline)
{
    for (;;) {
        if (desktop(deadline).active == window)
            return AXError::success;
        if (Clock::now() >= deadline)
            return AXError::cannotComplete;
        Xcb::waitReadable(connection, deadline);
    }
}

// Walks the clients from the top of the stack down and answers at the first one that decides.
// Docks, utility windows, hidden windows and those kept above others are passed over: with a dock,
// a hidden window and then C, C is in front. A window missing from the list is not.
bool X11Accessibility::Private::isFrontMost(xcb_window_t window, Clock::time_point deadline)
{
    const Desktop current = desktop(deadline);
    if (!current.clients)
        return false;
    // The facts come back in the order of the clients, so the loop can use one index for both
    // lists.
    const auto facts = factsOf(desktopWants(current, partType | partState | partDesktop), deadline, false);
    for (size_t i = 0; i < current.clients->size(); ++i) {
        if ((*current.clients)[i] == window) {
            // First in the stacking, but not shown (minimised, on another desktop), is not in front.
            const ClientProps &own = facts[i].props;
            return own.valid && !own.has(atom(stateHidden)) && isOnCurrentDesktop(own, current);
        }
        const ClientProps &p = facts[i].props;
        // An ordinary window or dialog that is stacked higher settles it. Ones whose properties
        // could not be read don't count.
        if (p.valid && (p.kind == WindowKind::normal || p.kind == WindowKind::dialog) && !p.has(atom(stateAbove)) && !p.has(atom(stateHidden)))
            return false;
    }
    return false;
}

// Changes the stacking only and sends no activation. Success means that isFrontMost saw the result
// before the deadline.
int X11Accessibility::Private::raise(const AXElement &element)
{
    const auto window = xcb_window_t(element.window);
    const auto deadline = deadlineFor(element);
    flushWrites();
    // Naming no sibling asks for a place above the whole stack, not above one particular window.
    sendToRoot(window, atom(netRestackWindow), {sourcePagerValue, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
    for (;;) {
        if (isFrontMost(window, deadline))
            return AXError::success;
        if (Clock::now() >= deadline)
            return AXError::cannotComplete;
        Xcb::waitReadable(connection, deadline);
    }
}

// A null reply can come from a window that is gone or from a deadline that passed, so close leaves
// the choice of error to readFailure.
bool X11Accessibility::Private::exists(xcb_window_t window, Clock::time_point deadline)
{
    return Xcb::await<xcb_get_window_attributes_reply_t>(connection, xcb_get_window_attributes(connection, window), deadline) != nullptr;
}

// Success means the request was sent, not that the window has gone: its application may still ask
// the user or keep it open.
int X11Accessibility::Private::close(xcb_window_t window, Clock::time_point deadline)
{
    if (!exists(window, deadline))
        return readFailure(deadline);
    // This message takes the timestamp first and the source second, the reverse of the activation
    // message.
    sendToRoot(window, atom(netCloseWindow), {XCB_CURRENT_TIME, sourcePagerValue, 0, 0, 0});
    return AXError::success;
}

// Offers the button unless the window manager lists its allowed actions and closing is not among
// them.
int X11Accessibility::Private::closeButton(const AXElement &element, AXValue &value)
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
    // The button carries the window's own id, which performAction uses to close that window when
    // the button is pressed.
    value = AXElement{AXElement::Kind::button, element.processIdentifier, element.window};
    return AXError::success;
}

// Raising belongs to windows and pressing to buttons; any other pairing on a valid element is
// unsupported.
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
